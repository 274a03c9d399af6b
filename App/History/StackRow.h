#pragma once

#include "App/History/HistoryModels.h"
#include "App/History/NameField.h"

#include "WexaCore/Library/Run.h"

#include <QPointer>
#include <QWidget>

class BuildDragOut;
class ThumbnailCache;

// One build of an open stack: a small thumbnail, the build's name (or "Build" and its time) and
// when it was made and how big it is. A click restores the build, a click on the build on the
// stage names it; it drags out as a build card does, and its menu is the card's with "Remove
// from the stack" in place of the note.
class StackRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int thumbSide = 40;

    StackRow(const HistoryModels &models, ThumbnailCache &thumbnails, BuildDragOut &dragOut,
        const Run &run, QWidget *parent = nullptr);

    const Run &run() const { return m_run; }
    void setRun(const Run &run);
    bool selected() const;
    void click();
    void startRenaming();
    NameField *nameField() const { return m_nameField; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void revealRequested(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect nameRect() const;
    void endRenaming();

    HistoryModels m_models;
    ThumbnailCache &m_thumbnails;
    BuildDragOut &m_dragOut;
    Run m_run;
    bool m_hover = false;
    bool m_pressed = false;
    QPoint m_pressAt;
    QPointer<NameField> m_nameField;
};
