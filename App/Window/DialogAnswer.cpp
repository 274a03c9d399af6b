#include "App/Window/DialogAnswer.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace DialogAnswer {

namespace {

// Lives in the awaiting frame, so the queued resumption outlives the dialog.
class Waiter : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void answered(int result);
};

} // namespace

QCoro::Task<int> open(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    Waiter waiter;
    QPointer<QDialog> asked(dialog);
    QObject::connect(dialog, &QDialog::finished, &waiter, &Waiter::answered);
    QObject::connect(dialog, &QObject::destroyed, &waiter,
        [&waiter] { Q_EMIT waiter.answered(QDialog::Rejected); });
    auto answering = qCoro(&waiter, &Waiter::answered);
    dialog->open();
    const int result = co_await std::move(answering);
    if (asked)
        asked->deleteLater();
    co_return result;
}

} // namespace DialogAnswer

#include "DialogAnswer.moc"
