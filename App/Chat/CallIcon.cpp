/*
 * Shows one of three faces for a tool call by switching pages in a stacked layout. setCall() works
 * out the state from the call and uses its number as the page index, so the states and the pages
 * must stay in the same order.
 */
#include "App/Chat/CallIcon.h"

#include "App/Theme/Spinner.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"

#include <QStackedLayout>

CallIcon::CallIcon(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new Spinner(10))
    , m_done(new SymbolLabel(
          QStringLiteral("checkmark"), Theme::Colors::successText, Theme::Fonts::xs()))
    , m_failed(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
          Theme::Colors::danger, Theme::Fonts::xs()))
{
    setFixedWidth(14);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    for (QWidget *face : {static_cast<QWidget *>(m_spinner), static_cast<QWidget *>(m_done),
             static_cast<QWidget *>(m_failed)}) {
        // The stack stretches a page over the whole icon, so each face sits in a cell that centres
        // it.
        auto *cell = new QWidget;
        auto *centre = new QVBoxLayout(cell);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(face, 0, Qt::AlignCenter);
        stack->addWidget(cell);
    }
    setFixedHeight(std::max({m_spinner->sizeHint().height(), m_done->sizeHint().height(),
        m_failed->sizeHint().height()}));
}

CallIcon::State CallIcon::stateOf(const AgentToolCall &call)
{
    // The failed flag counts only once there is a result; until then the call is shown as running.
    if (!call.result)
        return State::running;
    return call.failed ? State::failed : State::done;
}

void CallIcon::setCall(const AgentToolCall &call)
{
    m_state = stateOf(call);
    static_cast<QStackedLayout *>(layout())->setCurrentIndex(int(m_state));
}
