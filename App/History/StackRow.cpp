/*
 * Paints one build of a stack and turns mouse input into restoring, renaming or dragging it. A
 * press notes its position and prepares the drag; moving far enough starts the drag and ends the
 * press, while a release still inside the row counts as a click. Selection is not stored but read
 * from the builds model at each use. While m_nameField is set, the field stands in for the painted
 * name and both clicks and drags are held off.
 */
#include "App/History/StackRow.h"

#include "App/History/BuildDragOut.h"
#include "App/History/BuildMenu.h"
#include "App/History/CardText.h"
#include "App/History/NameField.h"
#include "App/History/RunThumb.h"
#include "App/History/ThumbnailCache.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"

#include "WexaCore/Library/RunStore.h"

#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int rowPadding = 4;
constexpr int spacing = 8;

} // namespace

StackRow::StackRow(const HistoryModels &models, ThumbnailCache &thumbnails, BuildDragOut &dragOut,
    const Run &run, QWidget *parent)
    : QWidget(parent)
    , m_models(models)
    , m_thumbnails(thumbnails)
    , m_dragOut(dragOut)
    , m_run(run)
{
    setMouseTracking(true);
    setToolTip(PlainText::toolTip(CardText::rowSubtitle(run)));
    // Selection is worked out while painting, so a change of the current run needs only a repaint.
    // The same goes for a picture that becomes ready, whichever file it belongs to.
    connect(&models.builds, &BuildsModel::currentRunChanged, this, qOverload<>(&QWidget::update));
    connect(&thumbnails, &ThumbnailCache::ready, this, qOverload<>(&QWidget::update));
}

void StackRow::setRun(const Run &run)
{
    m_run = run;
    setToolTip(PlainText::toolTip(CardText::rowSubtitle(run)));
    update();
}

bool StackRow::selected() const
{
    const std::optional<Run> &current = m_models.builds.currentRun();
    return current && current->id == m_run.id;
}

QSize StackRow::sizeHint() const
{
    // The thumbnail plus padding above and below gives 40 + 2 * 4 = 48 points.
    return {240, thumbSide + 2 * rowPadding};
}

// Centres the name line, a one-pixel gap and the subtitle as one block. In a row 48 high with
// lines of 16 and 13, the top is (48 - 16 - 1 - 13) / 2 = 9. The left edge is 4 + 40 + 8 = 52, so
// a row 260 wide leaves 204 for the name.
QRect StackRow::nameRect() const
{
    const int left = rowPadding + thumbSide + spacing;
    const int line = QFontMetrics(Theme::Fonts::sm()).height();
    const int sub = QFontMetrics(Theme::Fonts::xs()).height();
    const int top = (height() - line - 1 - sub) / 2;
    return QRect(left, top, width() - left - rowPadding, line);
}

void StackRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool isSelected = selected();
    QColor fill = Qt::transparent;
    if (isSelected) {
        fill = Theme::accent();
        fill.setAlphaF(0.14f);
    } else if (m_hover) {
        fill = Theme::Colors::surfaceHover;
    }
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(back, fill);

    const QRectF square(rowPadding, (height() - thumbSide) / 2.0, thumbSide, thumbSide);
    // Asking for the image may start its read; the row is painted without it now and again when
    // the cache emits ready().
    RunThumb::paint(painter, square, m_thumbnails.image(m_models.store.thumbnailURL(m_run)),
        RunThumb::marks(m_run, false), isSelected, m_hover);

    const QRect name = nameRect();
    if (!m_nameField) {
        painter.setFont(Theme::Fonts::sm());
        painter.setPen(isSelected ? QColor(Theme::Colors::text) : QColor(Theme::Colors::textMuted));
        const QString text = m_run.name.value_or(QStringLiteral("Build ") + CardText::time(m_run));
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(text, Qt::ElideMiddle, name.width()));
    }
    painter.setFont(Theme::Fonts::xs());
    painter.setPen(QColor(Theme::Colors::textSubtle));
    // QRect::bottom() is the last row inside the rectangle, so adding 2 leaves exactly one empty
    // row: a name on rows 9 to 24 puts the subtitle at 26.
    const QRect sub(name.left(), name.bottom() + 2, name.width(), painter.fontMetrics().height());
    painter.drawText(sub, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(
            CardText::rowSubtitle(m_run), Qt::ElideRight, sub.width()));
}

void StackRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    update();
}

void StackRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    update();
}

void StackRow::click()
{
    if (m_nameField)
        return;
    // The first click on a build restores it; only a click on the build already current opens the
    // name field.
    if (selected())
        startRenaming();
    else
        m_models.builds.restore(m_run);
}

void StackRow::startRenaming()
{
    if (m_nameField)
        return;
    auto *field = new NameField(
        m_run.name.value_or(QString()), QStringLiteral("Build name"), Theme::Fonts::sm(), this);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameField = field;
    // The run is copied so that the new name goes to the build the naming began on, even if
    // setRun() gives the row another one meanwhile.
    const Run run = m_run;
    connect(field, &NameField::committed, this, [this, run](const QString &text) {
        // The field is closed first, so whatever the rename sets off finds this row no longer
        // naming.
        endRenaming();
        m_models.history.rename(run, text);
    });
    connect(field, &NameField::cancelled, this, &StackRow::endRenaming);
    QRect at = nameRect();
    at.adjust(-4, -2, 0, 2);
    field->begin(at);
    update();
}

// Does nothing but repaint when no field is open. The pointer is cleared and the signals cut
// before hide(), because hiding a focused field takes its focus away and that must not end the
// naming a second time. Deletion is deferred since this can run inside one of the field's own
// signals.
void StackRow::endRenaming()
{
    if (NameField *field = m_nameField) {
        m_nameField.clear();
        disconnect(field, nullptr, this, nullptr);
        field->hide();
        field->deleteLater();
    }
    update();
}

void StackRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // These margins match those in startRenaming(), so the field keeps its place over the name as
    // the row is resized.
    if (m_nameField)
        m_nameField->setGeometry(nameRect().adjusted(-4, -2, 0, 2));
}

void StackRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressAt = event->position().toPoint();
    m_dragOut.prepare(m_run);
}

void StackRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here and counts as an ordinary press, so its
    // release clicks again: the first click restores the build and the second, if it is current by
    // then, names it.
    mousePressEvent(event);
}

void StackRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) || m_nameField
        || (event->position().toPoint() - m_pressAt).manhattanLength()
            < QApplication::startDragDistance())
        return;
    // Ending the press here keeps a later release from also counting as a click.
    m_pressed = false;
    const Run run = m_run;
    m_dragOut.start(this, run);
}

void StackRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The press ends even when the release falls outside the row, which is how a click is called
    // off.
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        click();
}

void StackRow::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing. As a
    // child of the row it cannot outlast the `this` its callbacks capture.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    BuildMenu::Owner owner;
    owner.selected = selected();
    owner.rename = [this] { startRenaming(); };
    owner.reveal = [this](const QString &path) { Q_EMIT revealRequested(path); };
    BuildMenu::fill(*menu, m_models, m_run, owner);
    menu->popup(event->globalPos());
}
