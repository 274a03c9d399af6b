/*
 * Shows a running turn as a head row with spinner, status and clock, and a list of steps that can
 * be opened. The setters ignore unchanged input; otherwise follow() refreshes the head and the
 * list's visibility, and fillList() rebuilds the rows when the steps change. The clock runs apart
 * from them, touching only the elapsed label. A click emits toggled() and leaves the opening to
 * the owner.
 */
#include "App/Chat/Working.h"

#include "App/Chat/CallStep.h"
#include "App/Chat/RowButton.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString waitingText()
{
    return QStringLiteral("Waiting for the model…");
}

bool running(const AgentToolCall &call)
{
    return !call.result.has_value();
}

} // namespace

// m_rows is built on m_list, so m_list must stay declared before it in the class: members are
// initialised in declaration order.
Working::Working(QWidget *parent)
    : QWidget(parent)
    , m_button(new RowButton)
    , m_status(new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::sm()))
    , m_elapsed(new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::xs()))
    , m_chevron(new SymbolLabel(
          QStringLiteral("chevron.right"), Theme::Colors::textSubtle, Theme::Fonts::xs()))
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
{
    // Has to run before the first tick() below, since elapsed() is undefined on a timer that was
    // never started.
    m_started.start();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_button);
    column->addWidget(m_list);

    auto *spinnerColumn = new QWidget;
    spinnerColumn->setFixedWidth(14);
    auto *centre = new QVBoxLayout(spinnerColumn);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new Spinner(10), 0, Qt::AlignCenter);
    QHBoxLayout *head = m_button->row();
    head->addWidget(spinnerColumn, 0, Qt::AlignVCenter);
    auto *title = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm());
    title->setText(QStringLiteral("Working…"));
    m_button->setAccessibleName(title->text());
    head->addWidget(title, 0, Qt::AlignVCenter);
    head->addWidget(m_status, 0, Qt::AlignVCenter);
    m_elapsed->setObjectName(QStringLiteral("elapsed"));
    head->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    head->addWidget(m_chevron, 0, Qt::AlignVCenter);
    head->addStretch(1);
    connect(m_button, &RowButton::clicked, this, &Working::toggled);

    m_rows->setContentsMargins(16, 0, 0, 0);
    m_rows->setSpacing(4);

    // Only the clock's text changes each second; the rest waits for new inputs.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &Working::tick);
    m_clock.start();
    tick();
    follow();
    fillList();
}

QString Working::status(const QList<AgentToolCall> &steps, const std::optional<QString> &phase)
{
    // Searches from the back, so of several calls without a result the last in the list wins: with
    // steps done, running, running, done it is the third.
    const auto latest = std::find_if(steps.crbegin(), steps.crend(), running);
    if (latest != steps.crend())
        return latest->summary();
    return phase.value_or(waitingText());
}

QString Working::elapsedText(qint64 seconds)
{
    // A negative count shows as 0:00.
    seconds = std::max<qint64>(seconds, 0);
    const qint64 secondsPart = seconds % 60;
    // 65 seconds give 1 and 5, shown as 1:05. Minutes do not roll over into hours: 3600 seconds
    // read 60:00.
    return QString::number(seconds / 60) + QLatin1Char(':')
        + (secondsPart < 10 ? QStringLiteral("0") : QString()) + QString::number(secondsPart);
}

void Working::setSteps(const QList<AgentToolCall> &steps)
{
    if (steps == m_steps)
        return;
    m_steps = steps;
    follow();
    // The rows are rebuilt even while the list is hidden, so setExpanded() only has to show them.
    fillList();
}

void Working::setPhase(const std::optional<QString> &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    // The phase appears only in the status text, so the list needs no rebuild.
    follow();
}

void Working::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    follow();
}

void Working::follow()
{
    m_button->setToolTip(
        m_expanded ? QStringLiteral("Hide the steps") : QStringLiteral("Show what it is doing"));
    m_status->setText(status(m_steps, m_phase));
    // The open list shows the running steps itself, so the status would repeat them.
    m_status->setVisible(!m_expanded);
    m_chevron->setRotation(m_expanded ? 90 : 0);
    m_list->setVisible(m_expanded);
}

void Working::fillList()
{
    // A layout item does not own its widget, so both are deleted; otherwise the old rows would
    // stay in m_list beside the new ones.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const AgentToolCall &step : m_steps) {
        auto *row = new CallStep;
        row->setCall(step);
        m_rows->addWidget(row);
    }
    // Also true for an empty list, so a turn without any calls shows the waiting line.
    if (std::ranges::none_of(m_steps, running)) {
        auto *waiting = new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::sm());
        waiting->setObjectName(QStringLiteral("waiting"));
        waiting->setText(waitingText());
        m_rows->addWidget(waiting);
    }
}

void Working::tick()
{
    m_elapsed->setText(elapsedText(m_started.elapsed() / 1000));
}
