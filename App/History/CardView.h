#pragma once

#include "App/History/CardDelegate.h"
#include "App/History/CardEditors.h"
#include "App/History/HistoryModels.h"
#include "App/History/StackColumn.h"

#include <QListView>
#include <QPointer>

class BuildDragOut;
class HistoryCards;
class QTimer;
class QVariantAnimation;
class ThumbnailCache;

// The strip's row of cards: a list view that lays the cards out left to right and paints only
// those in view, so a history of thousands opens at once. It holds the cards' view state
// (hovered, drop target, the card being renamed or noted, the open stack) and answers the
// pointer: a click restores a build or starts naming the selected one, a drag carries a build
// out, a drop stacks the dragged build onto the card, the context menu offers the card's items.
// The name field and the note editor are real widgets, made only for the card being edited.
class CardView : public QListView
{
    Q_OBJECT

public:
    explicit CardView(const HistoryModels &models, QWidget *parent = nullptr);

    HistoryCards &cards() { return *m_cards; }
    ThumbnailCache &thumbnails() { return *m_thumbnails; }
    const CardDelegate::ViewState &state() const { return m_state; }
    // The side of a card's thumbnail.
    qreal side() const { return m_state.side; }
    // The card's rectangle in the viewport; empty when it is not laid out.
    QRect cardRect(const QString &cardId) const;

    // What the card's own actions do, also reached by the tests.
    void click(const QString &cardId);
    void startRenaming(const QString &cardId);
    void startNote(const QString &cardId);
    NameField *nameField() const { return m_editors.nameField(); }
    NotePopover *notePopover() const { return m_editors.notePopover(); }
    StackColumn *stackColumn() const { return m_stackColumn; }

Q_SIGNALS:
    // A file should be shown in the file manager.
    void revealRequested(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    const BuildCard *cardAt(const QPoint &point) const;
    const BuildCard *cardWithId(const QString &cardId) const;
    void setHovered(const QString &cardId);
    void setDropTarget(const QString &cardId);
    void followCurrent();
    void scrollToCentre(const QString &cardId);
    void cardsChanged();
    void openStack(const QString &cardId);
    // Asks for the thumbnails of the cards in view and of half a view's width either side, and
    // lets go of the others.
    void wantVisibleThumbnails();

    HistoryModels m_models;
    HistoryCards *m_cards;
    ThumbnailCache *m_thumbnails;
    BuildDragOut *m_dragOut;
    CardDelegate::ViewState m_state;
    CardDelegate *m_delegate;
    QString m_shownCard;
    std::optional<QUuid> m_lastCurrent;
    QVariantAnimation *m_scroll;
    // Restarted by each scroll; when the row rests the thumbnails in view are read.
    QTimer *m_rest;
    QPoint m_pressAt;
    QString m_pressed;
    CardEditors m_editors;
    QPointer<StackColumn> m_stackColumn;
    QString m_openStack;
};
