#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

// Plain HTTP GETs with a time limit: the request fails when no byte arrives for `idleMs`.
// Throws ReleaseError (transport, or badStatus for a status outside 2xx when checked) and
// TaskCancelled. Runs on the calling thread's event loop.
namespace Download {

QCoro::Task<QByteArray> bytes(
    QUrl url, QByteArray accept, int idleMs, bool checkStatus, std::shared_ptr<CancelFlag> cancel);
// Streams the body into `path` (created or replaced); removes it again on any failure.
QCoro::Task<void> toFile(QUrl url, QString path, int idleMs, std::shared_ptr<CancelFlag> cancel);

} // namespace Download
