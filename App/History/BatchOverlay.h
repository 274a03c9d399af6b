#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>

class BatchModel;
class BatchPanel;

// Covers its window while a batch runs: a dimming layer that swallows clicks and keys, and the
// progress panel in its middle, redrawn every second so the clocks move between builds. It
// follows the batch model's progress and has no state of its own; "Cancel Batch" asks the model
// to cancel. Main thread only.
class BatchOverlay : public QWidget
{
    Q_OBJECT

public:
    // What time it is; the tests give a clock of their own.
    using Clock = std::function<QDateTime()>;

    // Lies over the whole of `window`, which owns it.
    BatchOverlay(BatchModel &batches, QWidget *window);

    void setClock(Clock clock);
    BatchPanel *panel() const { return m_panel; }
    // Reads the progress and the clock again, as every tick does.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow();

    BatchModel &m_batches;
    BatchPanel *m_panel;
    QTimer m_tick;
    Clock m_clock;
};
