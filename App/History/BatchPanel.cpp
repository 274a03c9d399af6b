/*
 * Lays out the progress panel once and then fills it from a progress record and a moment in time
 * through showProgress(). The constructor leaves the counts and clocks empty and the stopping line
 * unhidden, so showProgress() has to run before the panel is first seen. The panel keeps no copy
 * of the record, and the rounded card behind its widgets is drawn in paintEvent().
 */
#include "App/History/BatchPanel.h"

#include "App/History/BatchTimes.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Builds/BatchFormat.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One read-out: a title with its symbol over a value; returns the value's label.
QLabel *readOut(const QString &title, const QString &symbol, QBoxLayout *line, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(4);
    auto *text = new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::xs(), parent);
    text->setText(title);
    heading->addWidget(text);
    heading->addWidget(
        new SymbolLabel(symbol, Theme::Colors::textSubtle, Theme::Fonts::xs(), parent));
    heading->addStretch(1);
    column->addLayout(heading);
    auto *value = new ThemedLabel(Theme::Colors::text, Theme::Fonts::base(), parent);
    // The title doubles as the object name, so the two values can be found as "Elapsed" and
    // "Left".
    value->setObjectName(title);
    column->addWidget(value);
    line->addLayout(column);
    return value;
}

QProgressBar *bar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    QPalette palette = bar->palette();
    // The filled part takes its colour from the palette's highlight. The accent is read once, when
    // the bar is made.
    palette.setColor(QPalette::Highlight, Theme::accent());
    bar->setPalette(palette);
    return bar;
}

} // namespace

BatchPanel::BatchPanel(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(440);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto *title = new ThemedLabel(Theme::Colors::text, Theme::Headings::h3(), this);
    title->setText(QStringLiteral("Building a batch"));
    heading->addWidget(title);
    m_counts = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::base(), this);
    m_counts->setObjectName(QStringLiteral("counts"));
    heading->addWidget(m_counts);
    column->addLayout(heading);

    m_bar = bar(this);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);

    auto *clocks = new QHBoxLayout;
    clocks->setSpacing(16);
    m_elapsed = readOut(QStringLiteral("Elapsed"), QStringLiteral("clock"), clocks, this);
    m_left = readOut(QStringLiteral("Left"), QStringLiteral("hourglass"), clocks, this);
    clocks->addStretch(1);
    column->addLayout(clocks);

    auto *cancelLine = new QHBoxLayout;
    cancelLine->setSpacing(8);
    // A widget of its own, not a bare layout, lets the indicator and its text be shown and hidden
    // in one call.
    m_stopping = new QWidget(this);
    auto *stoppingLine = new QHBoxLayout(m_stopping);
    stoppingLine->setContentsMargins(0, 0, 0, 0);
    stoppingLine->setSpacing(8);
    QProgressBar *busy = bar(m_stopping);
    // An empty range from 0 to 0 turns a progress bar into a busy indicator with no value.
    busy->setRange(0, 0);
    busy->setFixedSize(32, 6);
    stoppingLine->addWidget(busy);
    auto *stoppingText = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), m_stopping);
    stoppingText->setText(QStringLiteral("Stopping after this piece…"));
    stoppingLine->addWidget(stoppingText);
    cancelLine->addWidget(m_stopping);
    cancelLine->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel Batch"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &BatchPanel::cancelAsked);
    cancelLine->addWidget(m_cancel);
    column->addLayout(cancelLine);
}

void BatchPanel::showProgress(const BatchProgress &progress, const QDateTime &now)
{
    m_counts->setText(QString::number(progress.done) + QStringLiteral(" of ")
        + QString::number(progress.total) + QStringLiteral(" built"));
    // A total of 0 would give the range 0 to 0 and make this bar a busy indicator, so the range is
    // at least 0 to 1. With 3 of 8 done the range is 0 to 8 and the value 3.
    m_bar->setRange(0, std::max(progress.total, 1));
    // The bar ignores a value outside its range, so the value is clamped to the same upper end as
    // the range.
    m_bar->setValue(std::clamp(progress.done, 0, std::max(progress.total, 1)));
    // Both clocks come from one record and one moment, so they agree with each other.
    const BatchTimes times = BatchTimes::at(progress, now);
    m_elapsed->setText(BatchFormat::clock(times.elapsed));
    // The remaining time is optional; without it a word stands in for the clock.
    m_left->setText(times.left ? BatchFormat::clock(*times.left) : QStringLiteral("estimating…"));
    // Once cancelling begins the button is disabled, so the request is not sent again from here
    // while the current piece finishes.
    m_stopping->setVisible(progress.cancelling);
    m_cancel->setEnabled(!progress.cancelling);
}

void BatchPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen one unit wide is centred on its path. Moving the edges in by half a unit, from 0 and
    // 440 to 0.5 and 439.5 across, keeps the border inside the widget and on whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, QColor(Theme::Colors::surface));
    painter.setPen(QPen(QColor(Theme::Colors::border), 1));
    painter.drawPath(shape);
}
