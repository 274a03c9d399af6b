/*
 * Lists the exported files and turns a click on a row into a request to show that file. The model
 * takes its rows from BuildHistory::exportItems and patches in a fresh set on
 * BuildsModel::runsChanged, the delegate paints straight from the model's items, and the view
 * handles the pointer. Delegate and view share m_hovered: the mouse handlers set it, paint() reads
 * it, and a patch clears it. A file's path goes out through revealRequested, while restoring a
 * build goes straight to BuildsModel.
 */
#include "App/History/ExportList.h"

#include "App/History/CardText.h"
#include "App/History/PatchedListModel.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <utility>

namespace {

constexpr int formatWidth = 28;
constexpr int padX = 8;
constexpr int padY = 4;

} // namespace

// The rows patched in after each change of the builds, so the rows that stay keep their place.
class ExportList::Model : public PatchedListModel
{
public:
    Model(const BuildsModel &builds, const BuildHistory &history, QObject *parent)
        : PatchedListModel(parent)
        , m_history(history)
        , m_items(history.exportItems())
    {
        connect(&builds, &BuildsModel::runsChanged, this, [this] {
            // A row is known by build and path together: neither alone tells the rows apart when
            // one build has two files or two builds share a path.
            patch(m_items, m_history.exportItems(),
                [](const ExportItem &item) { return std::pair(item.run.id, item.record.path); });
        });
    }
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && index.row() < m_items.size())
            return m_items.at(index.row()).id();
        return {};
    }
    const QList<ExportItem> &items() const { return m_items; }

private:
    const BuildHistory &m_history;
    QList<ExportItem> m_items;
};

class ExportList::Delegate : public QStyledItemDelegate
{
public:
    // The list becomes the delegate's parent and so deletes it; setItemDelegate takes no
    // ownership. The cast is needed because a QObject parent cannot be const, while painting only
    // reads the list.
    Delegate(const ExportList &list)
        : QStyledItemDelegate(const_cast<ExportList *>(&list))
        , m_list(list)
    { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The height must match what paint() takes off again. With fonts 16 and 13 high it is 29 +
        // 8 + 4 = 41; paint() drops 2 at the top and bottom and then padY on both sides, which
        // leaves 29 for the two lines.
        const int lines
            = QFontMetrics(Theme::Fonts::sm()).height() + QFontMetrics(Theme::Fonts::xs()).height();
        // 4 points between rows.
        return {200, lines + 2 * padY + 4};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const QList<ExportItem> &items = m_list.items();
        if (!index.isValid() || index.row() >= items.size())
            return;
        const ExportItem &item = items.at(index.row());
        const QRect row = option.rect.adjusted(0, 2, 0, -2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_list.hoveredRow() == index.row()) {
            QPainterPath back;
            back.addRoundedRect(QRectF(row), 4, 4);
            painter->fillPath(back, QColor(Theme::Colors::surfaceHover));
        }
        const QRect inner = row.adjusted(padX, padY, -padX, -padY);
        QFont format = Theme::Fonts::xs();
        format.setWeight(QFont::DemiBold);
        painter->setFont(format);
        painter->setPen(QColor(Theme::Colors::textMuted));
        painter->drawText(QRect(inner.left(), inner.top(), formatWidth, inner.height()),
            Qt::AlignLeft | Qt::AlignVCenter, item.record.format.toUpper());
        // With a row 236 wide starting at 0, inner runs from 8 to 227, left is 8 + 28 + 8 = 44 and
        // width is 183. QRect::right() is the last pixel inside, hence 227 and not 228.
        const int left = inner.left() + formatWidth + 8;
        const int width = inner.right() - left;
        const QFontMetrics nameMetrics(Theme::Fonts::sm());
        const QFontMetrics subMetrics(Theme::Fonts::xs());
        painter->setFont(Theme::Fonts::sm());
        painter->setPen(QColor(Theme::Colors::text));
        // Elided in the middle, a long name keeps both its beginning and its extension; the
        // subtitle below loses its end instead.
        painter->drawText(QRect(left, inner.top(), width, nameMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            nameMetrics.elidedText(fileName(item), Qt::ElideMiddle, width));
        painter->setFont(Theme::Fonts::xs());
        painter->setPen(QColor(Theme::Colors::textSubtle));
        painter->drawText(
            QRect(left, inner.top() + nameMetrics.height(), width, subMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            subMetrics.elidedText(subtitle(item), Qt::ElideRight, width));
        painter->restore();
    }

private:
    const ExportList &m_list;
};

// QFileInfo::fileName only cuts the string, so the name also comes out for a file since moved or
// deleted.
QString ExportList::fileName(const ExportItem &item)
{
    return QFileInfo(item.record.path).fileName();
}

QString ExportList::subtitle(const ExportItem &item)
{
    return CardText::dayAndTime(item.record.date) + QStringLiteral(" · build ")
        + CardText::time(item.run);
}

QString ExportList::help(const ExportItem &item, const QStringList &changes)
{
    QStringList lines {item.record.path,
        QStringLiteral("Build ")
            + QLocale().toString(item.run.date.toLocalTime(), QLocale::ShortFormat)};
    lines.append(changes);
    return lines.join(QLatin1Char('\n'));
}

ExportList::ExportList(BuildsModel &builds, const BuildHistory &history, QWidget *parent)
    : QListView(parent)
    , m_builds(builds)
    , m_history(history)
    , m_model(new Model(builds, history, this))
{
    setModel(m_model);
    setItemDelegate(new Delegate(*this));
    // One measured row stands for all, which holds because sizeHint ignores the index; a delegate
    // with rows of different heights would have to drop this.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // After a patch the same row number may hold another file, so the highlight is dropped until
    // the pointer moves again.
    connect(m_model, &PatchedListModel::patched, this, [this] { m_hovered = -1; });
}

const QList<ExportItem> &ExportList::items() const
{
    return m_model->items();
}

void ExportList::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    if (row != m_hovered) {
        m_hovered = row;
        viewport()->update();
    }
}

// A left press is kept from QListView, because the release alone acts on it; other buttons get the
// usual handling.
void ExportList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        QListView::mousePressEvent(event);
}

void ExportList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        Q_EMIT revealRequested(items().at(index.row()).record.path);
}

// No move event reports the pointer leaving, so the last row would stay highlighted without this.
void ExportList::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    m_hovered = -1;
    viewport()->update();
}

void ExportList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // A copy, and the actions below copy from it too: popup() returns at once, and the rows can be
    // patched while the menu is still open.
    const ExportItem item = items().at(index.row());
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Select the build"), menu,
        [&builds = m_builds, run = item.run] { builds.restore(run); });
    menu->addAction(QStringLiteral("Show in File Manager"), menu,
        [this, path = item.record.path] { Q_EMIT revealRequested(path); });
    menu->popup(event->globalPos());
}

bool ExportList::viewportEvent(QEvent *event)
{
    // The model has no text for Qt::ToolTipRole, so the help is put together here, and only when
    // it is asked for.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        const ExportItem &item = items().at(index.row());
        QToolTip::showText(help->globalPos(),
            PlainText::toolTip(ExportList::help(item, m_history.changes(item.run))), viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}
