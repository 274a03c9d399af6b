/*
 * Draws the sidebar's rows and answers the mouse on them. paint() picks a method by the row's
 * kind, while partAt() turns a point into a part of a project row for both editorEvent() and
 * helpEvent(); drawing and hit testing take their rectangles from ProjectRowLayout, so they have
 * to be changed there together. A click on the star or on Remove acts on release and is noted in
 * m_took. Whoever handles the view's click signal has to ask tookClick() first, or the same click
 * would count for the row as well.
 */
#include "App/Sidebar/SidebarDelegate.h"

#include "App/Sidebar/ProjectRow.h"
#include "App/Sidebar/ProjectRowLayout.h"
#include "App/Sidebar/SidebarItems.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ProjectActions.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QToolTip>

namespace {

// Shared by heading and group rows; project rows take their height from ProjectRowLayout.
constexpr int headerHeight = 26;

// Judged by the option's state alone, which is why editorEvent() can set the flag itself before it
// asks partAt().
bool hovered(const QStyleOptionViewItem &option)
{
    return option.state.testFlag(QStyle::State_MouseOver);
}

// The size comes from the rectangle's width and the height is not looked at, so callers pass
// squares.
void drawSymbol(QPainter *painter, const QRect &rect, const QString &symbol, const QColor &colour)
{
    // The symbol is made for the pixel ratio of the device painted on, to stay sharp on a dense
    // screen.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QPixmap pixmap = SymbolPixmap::tinted(symbol, rect.width(), colour, ratio);
    painter->drawPixmap(rect.topLeft(), pixmap);
}

// A turning arc for the row whose project is being opened; the sidebar repaints while a load
// runs, so it moves.
void drawSpinner(QPainter *painter, const QRect &rect, const QColor &colour)
{
    // One turn a second, taken from the clock so that no state is kept between paints: 250 ms into
    // a second gives 250 * 360 / 1000 = 90 degrees.
    const int angle = int(QDateTime::currentMSecsSinceEpoch() % 1000 * 360 / 1000);
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negated start turns the
    // arc clockwise; 270 degrees leave a quarter open. The inset of 1 keeps the pen, 2 wide,
    // inside the rectangle.
    painter->drawArc(rect.adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
}

} // namespace

SidebarDelegate::SidebarDelegate(LibraryModel &library, ProjectActions &actions, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_library(library)
    , m_actions(actions)
{ }

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = SidebarRow::Kind(index.data(SidebarItems::kindRole).toInt());
    const int height = kind == SidebarRow::Kind::project ? ProjectRowLayout::height : headerHeight;
    // An option without a laid out rectangle has no width to give, so 200 stands in for it.
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
}

void SidebarDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row methods change font, pen and opacity and leave them so; without this save and the
    // restore at the end they would carry over to the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (SidebarRow::Kind(index.data(SidebarItems::kindRole).toInt())) {
    case SidebarRow::Kind::heading:
        paintHeading(painter, option, index);
        break;
    case SidebarRow::Kind::group:
        paintGroup(painter, option, index);
        break;
    case SidebarRow::Kind::project:
        paintProject(painter, option, index);
        break;
    }
    painter->restore();
}

// The title stands on the row's lower edge, close to the rows it heads, and is elided to what 14
// pixels on either side leave.
void SidebarDelegate::paintHeading(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QFont font = Theme::Fonts::sm();
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(QColor(Theme::Colors::textMuted));
    const QRect text = option.rect.adjusted(14, 0, -14, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
}

// Draws chevron, name and count from left to right. The count follows the name directly instead of
// standing at the right edge, so the name's width has to be known before the count can be placed.
void SidebarDelegate::paintGroup(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (hovered(option)) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(option.rect.adjusted(8, 1, -8, -1)), 6, 6);
        painter->fillPath(hover, QColor(Theme::Colors::surfaceHover));
    }
    const QRect content = option.rect.adjusted(14, 0, -14, 0);
    const int middle = content.center().y();
    const QRect chevron(content.left(), middle - 5, 10, 10);
    // The origin moves to the chevron's centre so that the rotation turns it in place. The centre
    // is taken as a QRectF because QRect rounds: a chevron from 14, 10 wide, has its centre at 19,
    // where QRect says 18.
    painter->save();
    painter->translate(QRectF(chevron).center());
    // The symbol points right, as for a collapsed group; a quarter turn clockwise points it down
    // for an open one.
    if (!index.data(SidebarItems::collapsedRole).toBool())
        painter->rotate(90);
    drawSymbol(
        painter, QRect(-5, -5, 10, 10), QStringLiteral("chevron.right"), Theme::Colors::textMuted);
    painter->restore();

    const QString count = QString::number(index.data(SidebarItems::countRole).toInt());
    const QFont countFont = Theme::Fonts::xs();
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    const QFont nameFont = Theme::Fonts::sm();
    const QFontMetrics nameMetrics(nameFont);
    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 4: a chevron from
    // 14 to 23 puts the name at 28.
    const int nameLeft = chevron.right() + 1 + 4;
    // Room for the count is set aside first, so a long name is elided and the count stays whole.
    // With content ending at 225, the name at 28 and a count 12 wide, 225 - 28 - 4 - 12 = 181
    // remain; a very narrow sidebar gives 0, not a negative width.
    const int nameRoom = std::max(0, content.right() - nameLeft - 4 - countWidth);
    const QString name = nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, nameRoom);
    const int nameWidth = nameMetrics.horizontalAdvance(name);
    painter->setFont(nameFont);
    painter->setPen(QColor(Theme::Colors::textMuted));
    painter->drawText(QRect(nameLeft, content.top(), nameWidth, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter->setFont(countFont);
    painter->setPen(QColor(Theme::Colors::textSubtle));
    painter->drawText(QRect(nameLeft + nameWidth + 4, content.top(), countWidth, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, count);
}

// Paints from back to front: background, thumbnail, texts, then the marks and buttons. The layout
// is told whether the row is hovered, and a count, hidden mark, Remove or star whose rectangle
// comes back empty is not drawn.
void SidebarDelegate::paintProject(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool hover = hovered(option);
    const ProjectRowLayout layout = ProjectRowLayout::of(option.rect, index, hover);
    // The open row's highlight wins over hover, so pointing at the open project does not change
    // its background.
    if (index.data(SidebarItems::openRole).toBool()) {
        QColor highlight = Theme::accent();
        highlight.setAlphaF(0.2f);
        QPainterPath open;
        open.addRoundedRect(QRectF(option.rect.adjusted(8, 0, -8, 0)), 8, 8);
        painter->fillPath(open, highlight);
    } else if (hover) {
        QPainterPath background;
        background.addRoundedRect(QRectF(option.rect.adjusted(8, 0, -8, 0)), 8, 8);
        painter->fillPath(background, QColor(Theme::Colors::surfaceHover));
    }
    // Set after the background, so a dimmed row fades its contents while highlight and hover keep
    // their strength. paint() restores it.
    painter->setOpacity(index.data(SidebarItems::opacityRole).toReal());

    paintThumb(painter, layout.thumb, index.data(SidebarItems::thumbRole).toString());

    const QFont nameFont = Theme::Fonts::base();
    painter->setFont(nameFont);
    painter->setPen(QColor(Theme::Colors::text));
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(nameFont).elidedText(
            index.data().toString(), Qt::ElideRight, layout.name.width()));
    const QFont small = Theme::Fonts::xs();
    painter->setFont(small);
    painter->setPen(index.data(SidebarItems::subtitleWarnsRole).toBool()
            ? QColor(Theme::Colors::dangerText)
            : QColor(Theme::Colors::textSubtle));
    // Elided in the middle, unlike the name, so that both the start and the end of the subtitle
    // stay readable.
    painter->drawText(layout.subtitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(small).elidedText(index.data(SidebarItems::subtitleRole).toString(),
            Qt::ElideMiddle, layout.subtitle.width()));

    switch (ProjectRow::Status(index.data(SidebarItems::statusRole).toInt())) {
    case ProjectRow::Status::loading:
        drawSpinner(painter, layout.status, Theme::Colors::textMuted);
        break;
    case ProjectRow::Status::missing:
        drawSymbol(painter, layout.status, QStringLiteral("questionmark.folder"),
            Theme::Colors::dangerText);
        break;
    case ProjectRow::Status::sourceMissing:
        drawSymbol(painter, layout.status, QStringLiteral("exclamationmark.triangle.fill"),
            Theme::Colors::dangerText);
        break;
    case ProjectRow::Status::none:
        break;
    }
    // The pen is set again since the subtitle or the spinner may have left another colour; the
    // small font still holds from the subtitle.
    if (!layout.count.isEmpty()) {
        painter->setPen(QColor(Theme::Colors::textSubtle));
        painter->drawText(layout.count, Qt::AlignCenter | Qt::TextSingleLine,
            QString::number(index.data(SidebarItems::countRole).toInt()));
    }
    if (!layout.hidden.isEmpty())
        drawSymbol(painter, layout.hidden, QStringLiteral("eye.slash"), Theme::Colors::textSubtle);
    if (!layout.remove.isEmpty()) {
        painter->setPen(QColor(Theme::Colors::textMuted));
        painter->drawText(
            layout.remove, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Remove"));
    }
    // The fill tells a favourite from a star that merely offers itself; the inset of 1 draws it
    // slightly smaller than the area that takes the click.
    if (!layout.star.isEmpty()) {
        const bool favourite = index.data(SidebarItems::favouriteRole).toBool();
        drawSymbol(painter, layout.star.adjusted(1, 1, -1, -1),
            favourite ? QStringLiteral("star.fill") : QStringLiteral("star"),
            favourite ? Theme::accent() : QColor(Theme::Colors::textMuted));
    }
}

// Draws the image centred in a rounded square, or a cube when there is no file or it cannot be
// read. The outline comes last, over the image's edge.
void SidebarDelegate::paintThumb(QPainter *painter, const QRect &square, const QString &file) const
{
    // Half a pixel inwards puts the outline, 1 wide, on pixel centres, so its straight sides stay
    // crisp.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter->fillPath(shape, QColor(Theme::Colors::bg));

    QPixmap image;
    if (!file.isEmpty()) {
        // Keyed by the file's time and size, so a new thumbnail shows at once.
        const QFileInfo info(file);
        const QString key = QStringLiteral("thumb:%1:%2:%3")
                                .arg(file)
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(info.size());
        // A path that is no file skips both the cache and the reader and ends at the cube.
        if (info.isFile() && !QPixmapCache::find(key, &image)) {
            QImageReader reader(file);
            const qreal ratio = painter->device()->devicePixelRatioF();
            // Counted in device pixels, less one logical pixel on either side for the outline: a
            // square of 34 at ratio 2 gives (34 - 2) * 2 = 64.
            const int side = int((square.width() - 2) * ratio);
            const QSize size = reader.size();
            // Scaling while reading avoids holding the full image. The proportions stay: 256 by
            // 128 with a side of 64 becomes 64 by 32.
            if (size.isValid())
                reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
            const QImage read = reader.read();
            // A failed read is not cached, so the next paint tries the file again, for instance
            // once it is written completely.
            if (!read.isNull()) {
                image = QPixmap::fromImage(read);
                image.setDevicePixelRatio(ratio);
                QPixmapCache::insert(key, image);
            }
        }
    }
    if (!image.isNull()) {
        // Back to logical units for centring: 64 by 32 at ratio 2 is 32 by 16, which in a square
        // of 34 sits 1 from the left and 9 from the top.
        const QSizeF logical = image.deviceIndependentSize();
        const QPointF at(square.left() + (square.width() - logical.width()) / 2,
            square.top() + (square.height() - logical.height()) / 2);
        // The clip rounds the image's corners and has to end before the outline is drawn, or it
        // would cut that too.
        painter->save();
        painter->setClipPath(shape);
        painter->drawPixmap(at, image);
        painter->restore();
    } else {
        const QRect cube(square.center().x() - 7, square.center().y() - 7, 14, 14);
        drawSymbol(painter, cube, QStringLiteral("cube"), Theme::Colors::textSubtle);
    }
    painter->setPen(QPen(QColor(Theme::Colors::borderSubtle), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shape);
}

// Tests the parts in a fixed order and the first that holds the point wins, so the two buttons go
// before the parts that merely explain themselves. Heading and group rows have no parts.
SidebarDelegate::Part SidebarDelegate::partAt(
    const QStyleOptionViewItem &option, const QModelIndex &index, QPoint point) const
{
    if (SidebarRow::Kind(index.data(SidebarItems::kindRole).toInt()) != SidebarRow::Kind::project)
        return Part::none;
    // Laid out as if hovered, so the buttons have their places; the real hover state then decides
    // below whether they count. A favourite's star counts without hover too.
    const ProjectRowLayout layout = ProjectRowLayout::of(option.rect, index, true);
    const bool favourite = index.data(SidebarItems::favouriteRole).toBool();
    const bool hover = hovered(option);
    if (layout.star.contains(point) && (hover || favourite))
        return Part::star;
    if (layout.remove.contains(point) && hover)
        return Part::remove;
    if (layout.status.contains(point))
        return Part::status;
    if (layout.count.contains(point))
        return Part::count;
    if (layout.hidden.contains(point))
        return Part::hidden;
    if (layout.subtitle.contains(point))
        return Part::subtitle;
    return Part::none;
}

// Takes left presses and releases on the star or Remove and leaves the rest to the view. The
// action waits for the release; the press is merely claimed.
bool SidebarDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // partAt() gives Remove, and the star of a project that is no favourite, to a hovered row
    // alone. The event's option need not carry that flag, though a click implies it.
    QStyleOptionViewItem hoveredOption = option;
    hoveredOption.state |= QStyle::State_MouseOver;
    const Part part = partAt(hoveredOption, index, mouse->position().toPoint());
    if (part != Part::star && part != Part::remove)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        // Noted before the action runs, because the view still emits its click signal after this
        // release, and tookClick() has to know by then.
        m_took = index;
        const auto *items = qobject_cast<const SidebarItems *>(model);
        if (!items)
            return false;
        // A copy, since row() returns a reference into a list that the next derivation may
        // replace.
        const Project project = items->row(index.row()).project;
        if (part == Part::star)
            m_library.toggleFavourite(project);
        else if (project.missing())
            m_actions.deleteProject(project);
    }
    return true;
}

// Asking clears the note whatever the answer, so an old one cannot swallow a later click. A model
// reset in between makes the persistent index invalid, and the click then counts as the row's.
bool SidebarDelegate::tookClick(const QModelIndex &index)
{
    const bool took = m_took.isValid() && m_took == index;
    m_took = QPersistentModelIndex();
    return took;
}

bool SidebarDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString text;
    // Heading and group rows come out as Part::none and so show the text of their ToolTipRole.
    switch (partAt(option, index, event->pos())) {
    case Part::star:
        text = ProjectRow::favouriteHelp(index.data(SidebarItems::favouriteRole).toBool());
        break;
    case Part::remove:
        text = ProjectRow::removeHelp();
        break;
    case Part::status:
        text = index.data(SidebarItems::statusHelpRole).toString();
        break;
    case Part::count:
        text = ProjectRow::countHelp(index.data(SidebarItems::countRole).toInt());
        break;
    case Part::hidden:
        text = ProjectRow::hiddenHelp();
        break;
    case Part::subtitle:
        text = index.data(SidebarItems::subtitleHelpRole).toString();
        break;
    case Part::none:
        text = index.data(Qt::ToolTipRole).toString();
        break;
    }
    // With nothing to say the tip is hidden actively, or the one of the part just left could stay;
    // true ends the event here.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Given the row's rectangle in viewport coordinates, Qt hides the tip once the pointer leaves
    // the row.
    QToolTip::showText(
        event->globalPos(), PlainText::toolTip(text), view->viewport(), view->visualRect(index));
    return true;
}
