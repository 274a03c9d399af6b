#include "App/Window/WindowPrompts.h"

#include "App/Window/ExportPanel.h"
#include "App/Window/LeaveQuestionBox.h"
#include "App/Window/OpenWithAlert.h"

QCoro::Task<UserPrompts::LeaveAnswer> WindowPrompts::leave(QString fileName, QString action)
{
    return LeaveQuestionBox::ask(m_window, std::move(fileName), std::move(action));
}

QCoro::Task<std::optional<QString>> WindowPrompts::exportPlace(ExportPlace place)
{
    return ExportPanel::ask(m_window, std::move(place));
}

QCoro::Task<> WindowPrompts::offerOpen(QString file)
{
    return OpenWithAlert::offer(m_window, std::move(file));
}
