#pragma once

#include <qcoro/qcorotask.h>

class QDialog;

// Opens a dialog with open() (so modal to its window without a loop of its own) and resumes
// with its result once the user has answered: QDialog::Rejected when it went away unanswered.
// The dialog is deleted later, after the caller has read it back on resumption.
//
// The awaiting never hangs on the dialog itself: a dialog that deletes itself on close would
// take a queued resumption with it.
namespace DialogAnswer {

QCoro::Task<int> open(QDialog *dialog);

} // namespace DialogAnswer
