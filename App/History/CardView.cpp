/*
 * Shows the builds as a row of cards and turns pointer input into calls on the models. The models
 * answer through signals: the current build and the cards are read again, the view state is
 * updated and the viewport repainted. The delegate and the editors share that view state, so it is
 * the single record of what is selected, hovered, renamed or dropped on. Thumbnails take a
 * separate path: movement of the row restarts a timer, and only when it runs out are pictures
 * requested, which repaint the row as they arrive.
 */
#include "App/History/CardView.h"

#include "App/History/BuildDragOut.h"
#include "App/History/BuildMenu.h"
#include "App/History/CardText.h"
#include "App/History/HistoryCards.h"
#include "App/History/StackColumn.h"
#include "App/History/StackMenu.h"
#include "App/History/ThumbnailCache.h"
#include "App/Studio/BuildDrag.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Theme/PlainText.h"

#include "WexaCore/Builds/BuildStrip.h"
#include "WexaCore/Library/RunStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QEasingCurve>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// The strip's padding beside its first and last card, beyond the cards' own margins.
constexpr int sidePadding = 8;
constexpr int scrollMs = 500;
// How long the row must rest before the thumbnails in view are read.
constexpr int restMs = 40;

std::optional<QUuid> idOf(const std::optional<Run> &run)
{
    return run ? std::optional<QUuid>(run->id) : std::nullopt;
}

} // namespace

CardView::CardView(const HistoryModels &models, QWidget *parent)
    : QListView(parent)
    , m_models(models)
    , m_cards(new HistoryCards(models.builds, models.history, this))
    , m_thumbnails(new ThumbnailCache(this))
    , m_dragOut(new BuildDragOut(models.drag, this))
    , m_scroll(new QVariantAnimation(this))
    , m_rest(new QTimer(this))
    , m_editors(*this, models.history, m_state)
{
    // The delegate keeps a reference to m_state, so a change there shows at the next paint but
    // does not cause one.
    m_delegate = new CardDelegate(*m_cards, models.store, *m_thumbnails, m_state, this);
    setModel(m_cards);
    setItemDelegate(m_delegate);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // Holds because the delegate's size hint depends on the side alone.
    setUniformItemSizes(true);
    setSpacing(0);
    // Makes the scroll bar count in pixels, which the centring, the wheel and the choice of
    // thumbnails all rely on.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list's own selection is off; the current build in m_state takes its place.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setAutoScroll(false);
    setViewportMargins(sidePadding, 0, sidePadding, 0);
    viewport()->setAutoFillBackground(false);

    // Single shot and restarted by each movement, so it fires once, after the last one.
    m_rest->setSingleShot(true);
    m_rest->setInterval(restMs);
    connect(m_rest, &QTimer::timeout, this, &CardView::wantVisibleThumbnails);
    m_scroll->setDuration(scrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { horizontalScrollBar()->setValue(value.toInt()); });

    BuildsModel &builds = models.builds;
    // The starting build and its card are recorded without scrolling, so a later signal for the
    // same build does not move the row.
    m_state.current = idOf(builds.currentRun());
    m_lastCurrent = m_state.current;
    const int row = m_cards->rowHolding(m_state.current);
    if (row >= 0)
        m_shownCard = m_cards->card(row).id;
    connect(&builds, &BuildsModel::currentRunChanged, this, &CardView::followCurrent);
    connect(m_cards, &PatchedListModel::patched, this, &CardView::cardsChanged);
    // Painting uses only pictures already in the cache, so an arriving one needs a repaint to be
    // seen.
    connect(m_thumbnails, &ThumbnailCache::ready, viewport(), qOverload<>(&QWidget::update));
    connect(
        &builds, &BuildsModel::coloursRevisionChanged, viewport(), qOverload<>(&QWidget::update));
    // The file keeps its name when it is drawn again, so the new picture must be asked for: a
    // card would otherwise keep the old one until the strip next scrolls.
    connect(&builds, &BuildsModel::thumbnailRenewed, m_thumbnails,
        [this](const QString &file) { m_thumbnails->image(file); });
}

QRect CardView::cardRect(const QString &cardId) const
{
    const int row = m_cards->rowOf(cardId);
    return row < 0 ? QRect() : visualRect(m_cards->index(row));
}

const BuildCard *CardView::cardAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    // The point must lie in the card's own rectangle, so the empty space beside the cards counts
    // as no card.
    if (!index.isValid() || !visualRect(index).contains(point))
        return nullptr;
    return &m_cards->card(index.row());
}

const BuildCard *CardView::cardWithId(const QString &cardId) const
{
    const int row = m_cards->rowOf(cardId);
    return row < 0 ? nullptr : &m_cards->card(row);
}

void CardView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The thumbnails follow the height of the row. A new side changes the size hint, so the cards
    // must be laid out again; a change of width alone skips that.
    const qreal side = BuildStrip::thumbSide(viewport()->height());
    if (side != m_state.side) {
        m_state.side = side;
        scheduleDelayedItemsLayout();
    }
}

void CardView::followCurrent()
{
    const std::optional<QUuid> id = idOf(m_models.builds.currentRun());
    // Stored before the early returns, because the selection must be painted even when the row has
    // no reason to scroll.
    m_state.current = id;
    viewport()->update();
    if (id == m_lastCurrent)
        return;
    m_lastCurrent = id;
    // If no card holds the build, m_shownCard stays as it is, so a return to the card shown last
    // does not scroll either.
    const int row = m_cards->rowHolding(id);
    if (row < 0)
        return;
    const QString cardId = m_cards->card(row).id;
    // Going from one build to another within the same stack keeps the row still.
    if (cardId == m_shownCard)
        return;
    m_shownCard = cardId;
    scrollToCentre(cardId);
}

void CardView::scrollToCentre(const QString &cardId)
{
    // Runs a pending layout now, or the rectangle could be that of the cards before the last
    // change.
    executeDelayedItemsLayout();
    const QRect rect = cardRect(cardId);
    if (rect.isEmpty())
        return;
    QScrollBar *bar = horizontalScrollBar();
    // The card's rectangle is relative to the viewport, so the present scroll value is added. At
    // 100, with a card centred on 500 in a viewport 600 wide, the target is 300. Cards near the
    // ends stop at the bar's limits.
    const int target = std::clamp(
        bar->value() + rect.center().x() - viewport()->width() / 2, bar->minimum(), bar->maximum());
    // A scroll under way is stopped and the new one starts from where the row is now, so it does
    // not jump.
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void CardView::cardsChanged()
{
    // State that names a card by its id is checked against the new rows first, since a card that
    // is gone can no longer be edited, shown or hovered.
    if (!m_state.renaming.isEmpty() && m_cards->rowOf(m_state.renaming) < 0)
        m_editors.endRenaming();
    // An open column gets the changed card, and is dismissed once the card is gone or is no longer
    // a stack.
    if (m_stackColumn) {
        const BuildCard *card = cardWithId(m_openStack);
        if (card && card->isStack())
            m_stackColumn->setCard(*card);
        else
            m_stackColumn->dismiss();
    }
    if (!m_state.hovered.isEmpty() && m_cards->rowOf(m_state.hovered) < 0)
        m_state.hovered.clear();
    // The layout comes before placing the name field, which reads the card's new rectangle.
    executeDelayedItemsLayout();
    m_editors.place();
    m_rest->start();
}

void CardView::setHovered(const QString &cardId)
{
    if (m_state.hovered == cardId)
        return;
    m_state.hovered = cardId;
    viewport()->update();
}

void CardView::setDropTarget(const QString &cardId)
{
    if (m_state.dropTarget == cardId)
        return;
    m_state.dropTarget = cardId;
    viewport()->update();
}

// A click opens or closes a stack, restores a build that is not current and begins to name the one
// that is.
void CardView::click(const QString &cardId)
{
    const BuildCard *card = cardWithId(cardId);
    if (!card)
        return;
    if (card->isStack()) {
        openStack(cardId);
        return;
    }
    // A click on the card being renamed must not start again, as that would throw away the typed
    // text.
    if (m_state.renaming == cardId)
        return;
    // A copy, so the build stays valid if restoring it changes the cards.
    const Run run = card->cover();
    if (m_state.current == run.id)
        startRenaming(cardId);
    else
        m_models.builds.restore(run);
}

void CardView::startRenaming(const QString &cardId)
{
    const BuildCard *card = cardWithId(cardId);
    if (!card || card->isStack())
        return;
    NameField *field = m_editors.rename(cardId, card->cover());
    // The order matters: the field is made, the cards are laid out, the field is placed over its
    // card, and only then does the edit begin with the final geometry.
    executeDelayedItemsLayout();
    m_editors.place();
    field->begin(field->geometry());
    viewport()->update();
}

void CardView::startNote(const QString &cardId)
{
    const BuildCard *card = cardWithId(cardId);
    if (!card || card->isStack())
        return;
    m_editors.note(cardId, card->cover());
}

void CardView::openStack(const QString &cardId)
{
    if (m_stackColumn) {
        // Compared before closing, so a click on the open stack only closes it, while a click on
        // another one closes the first and opens the second.
        const bool same = m_openStack == cardId;
        m_stackColumn->close();
        if (same)
            return;
    }
    const BuildCard *card = cardWithId(cardId);
    if (!card || !card->stack)
        return;
    auto *column = new StackColumn(m_models, *m_thumbnails, *m_dragOut, *card, this);
    m_stackColumn = column;
    m_openStack = cardId;
    connect(column, &StackColumn::revealRequested, this, &CardView::revealRequested);
    const QRect rect = cardRect(cardId);
    const QRectF pile = CardDelegate::thumbRect(rect, m_state.side);
    // The column is a window of its own, so the pile's rectangle is passed in global coordinates.
    column->open(QRect(
        viewport()->mapToGlobal(pile.toAlignedRect().topLeft()), pile.toAlignedRect().size()));
}

void CardView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The press is only remembered here. Whether it becomes a click or a drag is decided by the
    // move or the release that follows.
    m_pressAt = at;
    m_pressed.clear();
    const BuildCard *card = cardAt(at);
    if (!card)
        return;
    m_pressed = card->id;
    // Starts making the file now, so it may be ready by the time the pointer has moved far enough
    // for a drag. A stack is dragged as its cover.
    m_dragOut->prepare(card->cover());
}

void CardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Two clicks are two actions: the first restores, the second names.
    mousePressEvent(event);
}

void CardView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        const BuildCard *card = cardAt(at);
        setHovered(card ? card->id : QString());
        return;
    }
    // Nothing is dragged without a pressed card, while that card is being renamed, or before the
    // pointer has gone the platform's drag distance.
    if (m_pressed.isEmpty() || m_state.renaming == m_pressed
        || (at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    const BuildCard *card = cardWithId(m_pressed);
    const QRectF thumb
        = card ? CardDelegate::thumbRect(cardRect(m_pressed), m_state.side) : QRectF();
    // Forgotten before the drag starts, so the release that ends it is not a click and further
    // moves do not start a second one.
    m_pressed.clear();
    // Only a press on the thumbnail drags. One that began on the name line ends here, without a
    // click either.
    if (!card || !thumb.contains(m_pressAt))
        return;
    // A copy, since events are handled while the drag runs and the cards may change under the
    // pointer to this one.
    const Run cover = card->cover();
    m_dragOut->start(this, cover);
}

void CardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QString pressed = m_pressed;
    m_pressed.clear();
    const BuildCard *card = cardAt(event->position().toPoint());
    // A click needs press and release on the same card; letting go elsewhere cancels it.
    if (!pressed.isEmpty() && card && card->id == pressed)
        click(pressed);
}

void CardView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    setHovered(QString());
}

void CardView::wheelEvent(QWheelEvent *event)
{
    // The row scrolls sideways, also for a wheel that turns only up and down.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Exact pixels are preferred where the device gives them, and the sideways axis over the
    // vertical one. Otherwise the angle is halved, so a usual wheel notch of 120 moves the row by
    // 60.
    const int delta = !pixels.isNull() ? (pixels.x() ? pixels.x() : pixels.y())
                                       : (angle.x() ? angle.x() : angle.y()) / 2;
    // A running scroll would overwrite the wheel's position at its next step.
    m_scroll->stop();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta);
    event->accept();
}

void CardView::contextMenuEvent(QContextMenuEvent *event)
{
    const BuildCard *card = cardAt(event->pos());
    if (!card)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions keep the id and look the card up again when triggered; if it is gone by then,
    // they do nothing.
    const QString cardId = card->id;
    if (card->isStack()) {
        StackMenu::fill(*menu, m_models, *card);
    } else {
        BuildMenu::Owner owner;
        owner.selected = m_state.current == card->cover().id;
        owner.rename = [this, cardId] { startRenaming(cardId); };
        owner.note = [this, cardId] { startNote(cardId); };
        owner.reveal = [this](const QString &path) { Q_EMIT revealRequested(path); };
        BuildMenu::fill(*menu, m_models, card->cover(), owner);
    }
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->popup(event->globalPos());
}

void CardView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dragMoveEvent(event);
}

void CardView::dragMoveEvent(QDragMoveEvent *event)
{
    // Any text is accepted over a card; whether it names a build is found out only at the drop.
    // Away from the cards the drop is refused and the ring disappears.
    const BuildCard *card
        = event->mimeData()->hasText() ? cardAt(event->position().toPoint()) : nullptr;
    setDropTarget(card ? card->id : QString());
    if (card)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CardView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTarget(QString());
    event->accept();
}

void CardView::dropEvent(QDropEvent *event)
{
    setDropTarget(QString());
    const BuildCard *card = cardAt(event->position().toPoint());
    if (!card || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QString text = event->mimeData()->text();
    // The whole text is tried first, then each of its lines that is not empty: "a\nb" gives
    // "a\nb", "a" and "b".
    QStringList texts {text};
    texts.append(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    const std::optional<Run> dragged = m_models.drag.draggedRun(texts);
    if (!dragged) {
        event->ignore();
        return;
    }
    const Run target = card->cover();
    event->acceptProposedAction();
    // Only two different builds of the same script are stacked. Any other build dropped on a card
    // is accepted but changes nothing.
    if (dragged->scriptPath == target.scriptPath && dragged->id != target.id)
        m_models.history.stack(*dragged, target);
}

bool CardView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const BuildCard *card = cardAt(help->pos());
        if (!card) {
            QToolTip::hideText();
            return true;
        }
        const Run &cover = card->cover();
        const RunThumb::Marks marks = CardDelegate::face(*card, m_state).marks;
        // A stack's cover is smaller than the card's square, 66 instead of 72, so the export mark
        // must be looked for in the cover's rectangle.
        QRectF square = CardDelegate::thumbRect(cardRect(card->id), m_state.side);
        if (card->isStack())
            square = CardDelegate::coverRect(square);
        // The export mark has a help text of its own, which comes before that of the card.
        if (!marks.formats.isEmpty()
            && RunThumb::exportMarkRect(square, marks).contains(help->pos())) {
            QToolTip::showText(help->globalPos(),
                PlainText::toolTip(RunThumb::exportHelp(marks.formats)), viewport());
            return true;
        }
        const QString text = card->isStack()
            ? CardText::stackHelp(*card)
            : CardText::buildHelp(
                cover, m_state.current == cover.id, m_models.history.changes(cover));
        QToolTip::showText(help->globalPos(), PlainText::toolTip(text), viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

void CardView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the contents first, so the name field is placed by the new positions
    // and stays on its card.
    QListView::scrollContentsBy(dx, dy);
    m_editors.place();
    m_rest->start();
}

void CardView::updateGeometries()
{
    // Also reached when the geometry changes without scrolling, as after a resize, when the field
    // and the range of thumbnails need the same care.
    QListView::updateGeometries();
    m_editors.place();
    m_rest->start();
}

void CardView::wantVisibleThumbnails()
{
    const int count = m_cards->rowCount();
    // Returns early because the clamps below need at least one row: with none, their upper bound
    // would be -1.
    if (count == 0) {
        m_thumbnails->keepOnly({});
        return;
    }
    const qreal item = m_state.side + 2 * CardDelegate::margin;
    const int width = viewport()->width();
    const int offset = horizontalScrollBar()->value();
    // The cards in view and half a view either side, which a small scroll brings in next.
    const int first = std::clamp(int((offset - width / 2) / item), 0, count - 1);
    // With a side of 72 a card takes 80. At offset 1600 in a viewport 800 wide the rows run from
    // 15 to 36, where the added 1 covers a card cut off by the edge. At offset 0 the first row
    // comes out as -5 and is clamped to 0.
    const int last = std::clamp(int((offset + width + width / 2) / item) + 1, 0, count - 1);
    QSet<QString> wanted;
    for (int row = first; row <= last; ++row) {
        const QString path = m_models.store.thumbnailURL(m_cards->card(row).cover());
        wanted.insert(path);
        m_thumbnails->image(path);
    }
    // Called after the loop, when the set holds every path in range; an earlier call would leave
    // out pictures still wanted.
    m_thumbnails->keepOnly(wanted);
}
