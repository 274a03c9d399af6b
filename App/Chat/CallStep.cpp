/*
 * Puts a tool call's icon and summary in one row. The full summary stays in m_text, and elide()
 * cuts it anew for the label's current width when the call, that width or the label's font
 * changes.
 */
#include "App/Chat/CallStep.h"

#include "App/Chat/CallIcon.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>

CallStep::CallStep(QWidget *parent)
    : QWidget(parent)
    , m_icon(new CallIcon)
    , m_summary(new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm()))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_summary, 1, Qt::AlignVCenter);
    // One line: a long summary is cut by the width the row gets, not wrapped.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_summary->setMinimumWidth(0);
    // The label's width is known only once the row is laid out, so its own events tell when to cut
    // again.
    m_summary->installEventFilter(this);
}

void CallStep::setCall(const AgentToolCall &call)
{
    m_icon->setCall(call);
    m_text = call.summary();
    elide();
    // Same rule as CallIcon::stateOf: a failed flag without a result still means running, so the
    // text stays muted.
    m_summary->setColour(
        call.failed && call.result ? Theme::Colors::dangerText : Theme::Colors::textMuted);
}

bool CallStep::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_summary
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        elide();
    return QWidget::eventFilter(watched, event);
}

void CallStep::elide()
{
    m_summary->setText(
        m_summary->fontMetrics().elidedText(m_text, Qt::ElideRight, m_summary->width()));
}
