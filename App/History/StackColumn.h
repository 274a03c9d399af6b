#pragma once

#include "App/History/HistoryModels.h"
#include "App/History/NameField.h"

#include "WexaCore/Library/BuildCard.h"

#include <QFrame>
#include <QPointer>

class BuildDragOut;
class QLabel;
class QToolButton;
class QVBoxLayout;
class StackRow;
class ThumbnailCache;

// The open stack, in a popup under its card: the stack's name (which a click or the pencil
// turns into a name field) and its count, a row per build, newest first, in a list at most 320
// points tall, and a button that separates the builds. It follows the card as the history is
// read again; the strip closes it when the stack is gone.
class StackColumn : public QFrame
{
    Q_OBJECT

public:
    static constexpr int width = 260;
    static constexpr int listHeight = 320;

    StackColumn(const HistoryModels &models, ThumbnailCache &thumbnails, BuildDragOut &dragOut,
        const BuildCard &card, QWidget *parent = nullptr);

    void setCard(const BuildCard &card);
    const BuildCard &card() const { return m_card; }
    // Opens under `pile`, a rectangle in global coordinates.
    void open(const QRect &pile);
    void startNaming();
    // Closes the column without storing a name still being typed: its stack is gone.
    void dismiss();
    NameField *nameField() const { return m_nameField; }
    QList<StackRow *> rows() const { return m_rows; }
    QString title() const;

Q_SIGNALS:
    void revealRequested(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A click outside closes the column: names being typed in it are kept, as when the focus
    // leaves them.
    void hideEvent(QHideEvent *event) override;

private:
    void endNaming();
    void showTitle();

    HistoryModels m_models;
    ThumbnailCache &m_thumbnails;
    BuildDragOut &m_dragOut;
    BuildCard m_card;
    QLabel *m_title;
    QToolButton *m_pencil;
    QLabel *m_count;
    QVBoxLayout *m_list;
    QWidget *m_listBody;
    QList<StackRow *> m_rows;
    QPointer<NameField> m_nameField;
    bool m_dismissed = false;
};
