/*
 * Shows, refreshes and hides the progress layer as the batch model's progress appears, changes and
 * goes away. Each progress change runs follow(), while a one-second timer runs refresh() alone, so
 * the clocks move without touching visibility or focus. The event filter on the window keeps the
 * layer at full size and on top.
 */
#include "App/History/BatchOverlay.h"

#include "App/History/BatchPanel.h"
#include "App/Studio/BatchModel.h"
#include "App/Theme/Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

BatchOverlay::BatchOverlay(BatchModel &batches, QWidget *window)
    : QWidget(window)
    , m_batches(batches)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("batchOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Building a batch"));
    auto *layout = new QGridLayout(this);
    m_panel = new BatchPanel(this);
    layout->addWidget(m_panel, 0, 0, Qt::AlignCenter);
    connect(m_panel, &BatchPanel::cancelAsked, &batches, &BatchModel::cancel);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &BatchOverlay::refresh);
    connect(&batches, &BatchModel::progressChanged, this, &BatchOverlay::follow);
    window->installEventFilter(this);
    setGeometry(window->rect());
    // A batch that already runs when the overlay is made is shown without waiting for the next
    // change.
    follow();
}

void BatchOverlay::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refresh();
}

void BatchOverlay::follow()
{
    const bool running = m_batches.progress().has_value();
    if (!running) {
        m_tick.stop();
        hide();
        return;
    }
    refresh();
    // Raising, focus and the timer belong to the moment of showing; repeating them at every
    // progress change would take the focus back from the Cancel button and restart the running
    // second.
    if (!isVisible()) {
        setGeometry(parentWidget()->rect());
        raise();
        show();
        setFocus(Qt::OtherFocusReason);
        m_tick.start();
    }
}

void BatchOverlay::refresh()
{
    if (const std::optional<BatchProgress> &progress = m_batches.progress())
        m_panel->showProgress(*progress, m_clock());
}

bool BatchOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // No layout manages the overlay, so it copies the window's size itself. A child widget added
    // later is stacked above its siblings, which is why the overlay raises itself again.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible())
        raise();
    return QWidget::eventFilter(watched, event);
}

void BatchOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor dim = Theme::Colors::bg;
    dim.setAlphaF(0.9f);
    painter.fillRect(rect(), dim);
}

// Nothing under the overlay can be reached while a batch runs.
void BatchOverlay::mousePressEvent(QMouseEvent *event)
{
    // An ignored mouse event travels on to the parent widget; accepting it ends it here.
    event->accept();
}

void BatchOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void BatchOverlay::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void BatchOverlay::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void BatchOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}
