/*
 * Passes actions to one replaceable callback; without both a receiver and a callback, perform()
 * drops the action silently.
 */
#include "App/Stage/ViewControl.h"

ViewControl::ViewControl(QObject *parent)
    : QObject(parent)
{ }

void ViewControl::setPerform(QObject *receiver, Perform perform)
{
    m_receiver = receiver;
    m_perform = std::move(perform);
}

bool ViewControl::canPerform() const
{
    return m_receiver && m_perform;
}

void ViewControl::perform(const Action &action) const
{
    if (canPerform())
        m_perform(action);
}
