/*
 * Shows one tool call as a clickable row with a detail box below it. setCall() and setExpanded()
 * store their input and, if it changed, run follow(), which derives everything visible from the
 * two stored values. A click only emits toggled(); the row opens when its owner answers with
 * setExpanded().
 */
#include "App/Chat/ToolRow.h"

#include "App/Chat/CallStep.h"
#include "App/Chat/RowButton.h"
#include "App/Chat/ToolDetail.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ToolRow::ToolRow(QWidget *parent)
    : QWidget(parent)
    , m_button(new RowButton)
    , m_step(new CallStep)
    , m_chevron(new SymbolLabel(
          QStringLiteral("chevron.right"), Theme::Colors::textSubtle, Theme::Fonts::xs()))
    , m_detail(new ToolDetail)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_button);
    column->addWidget(m_detail);
    m_button->row()->addWidget(m_step, 1);
    m_button->row()->addWidget(m_chevron, 0, Qt::AlignVCenter);
    connect(m_button, &RowButton::clicked, this, &ToolRow::toggled);
    // Run once on the empty call, which brings the widgets into a consistent state before the
    // first setCall().
    follow();
}

void ToolRow::setCall(const AgentToolCall &call)
{
    if (call == m_call)
        return;
    m_call = call;
    follow();
}

void ToolRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    follow();
}

void ToolRow::follow()
{
    const bool answered = m_call.result.has_value();
    m_step->setCall(m_call);
    m_button->setAccessibleName(m_call.summary());
    m_button->setToolTip(
        answered ? QStringLiteral("Show the call and its answer") : QStringLiteral("Running"));
    // Turned a quarter to point down while open, as the inspector's sections do.
    m_chevron->setRotation(m_expanded ? 90 : 0);
    m_chevron->setVisible(answered);
    m_detail->setCall(m_call);
    // Both conditions count: a row expanded while its call still runs keeps the box hidden, and
    // the follow() of the answer's setCall() reveals it.
    m_detail->setVisible(answered && m_expanded);
}
