#include "App/Window/LeaveQuestionBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <qcoro/qcorosignal.h>

namespace LeaveQuestionBox {

Studio::LeaveQuestion over(QWidget *window)
{
    return [guarded = QPointer<QWidget>(window)](
               QString fileName, QString action) -> QCoro::Task<Studio::LeaveAnswer> {
        QWidget *parent = guarded && guarded->isVisible() ? guarded.data() : nullptr;
        auto *box = new QMessageBox(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::Warning);
        box->setTextFormat(Qt::PlainText);
        box->setWindowTitle(QStringLiteral("Tolvan"));
        box->setText(QStringLiteral("Save changes to \u201C%1\u201D?").arg(fileName));
        box->setInformativeText(
            QStringLiteral("If you %1 without saving, your edits are lost.").arg(action));
        QPushButton *save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
        QPushButton *discard
            = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box->setDefaultButton(save);
        box->setEscapeButton(cancel);
        box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        QPointer<QMessageBox> asked(box);
        auto answered = qCoro(box, &QMessageBox::finished);
        box->open();
        co_await std::move(answered);
        if (!asked)
            co_return Studio::LeaveAnswer::cancel;
        QAbstractButton *clicked = asked->clickedButton();
        if (clicked == save)
            co_return Studio::LeaveAnswer::save;
        if (clicked == discard)
            co_return Studio::LeaveAnswer::discard;
        co_return Studio::LeaveAnswer::cancel;
    };
}

} // namespace LeaveQuestionBox
