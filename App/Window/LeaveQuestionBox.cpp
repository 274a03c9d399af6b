#include "App/Window/LeaveQuestionBox.h"

#include "App/Window/DialogAnswer.h"

#include <QMessageBox>
#include <QPushButton>

namespace LeaveQuestionBox {

QCoro::Task<UserPrompts::LeaveAnswer> ask(
    QPointer<QWidget> window, QString fileName, QString action)
{
    QWidget *parent = window && window->isVisible() ? window.data() : nullptr;
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("leaveQuestion"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Tolvan"));
    box->setText(QStringLiteral("Save changes to \u201C%1\u201D?").arg(fileName));
    box->setInformativeText(
        QStringLiteral("If you %1 without saving, your edits are lost.").arg(action));
    QPushButton *save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton *discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QPointer<QMessageBox> asked(box);
    auto answering = DialogAnswer::open(box);
    co_await std::move(answering);
    const QAbstractButton *clicked = asked ? asked->clickedButton() : nullptr;
    if (clicked && clicked == save)
        co_return UserPrompts::LeaveAnswer::save;
    if (clicked && clicked == discard)
        co_return UserPrompts::LeaveAnswer::discard;
    co_return UserPrompts::LeaveAnswer::cancel;
}

} // namespace LeaveQuestionBox
