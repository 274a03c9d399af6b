#include "App/Window/WindowPrompts.h"

#include "App/Window/ExportPanel.h"
#include "App/Window/LeaveQuestionBox.h"
#include "App/Window/OpenWithAlert.h"

#include <QMessageBox>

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

void WindowPrompts::tell(const QString &sentence)
{
    QWidget *parent = m_window && m_window->isVisible() ? m_window.data() : nullptr;
    auto *box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Tolvan"), sentence, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("told"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}
