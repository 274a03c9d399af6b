#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>

// Hands the result of work on the thread pool to a receiver of the main thread, always through the
// event queue, and drops it when the receiver is gone by then.
//
// A future's then() with a context object is not used, for two reasons. It calls the handler at
// once, inside the caller, when the work has already finished by the time then() is attached
// (common on a loaded machine): a result would land in the middle of the start-up or of an action,
// and a signal marking the end of the work would fire before anyone could wait for it. And it posts
// to the context from the pool thread, which races with the context being destroyed on the main
// thread, so an event can reach a dead object. Here the pool thread only posts to the application
// object, and whether the receiver still lives is asked on the main thread, where it would die.
template <typename Result, typename Handler>
void deliverQueued(QFuture<Result> future, QObject *receiver, Handler handler)
{
    Q_ASSERT(receiver && receiver->thread() == QCoreApplication::instance()->thread());
    QPointer<QObject> target(receiver);
    future.then(QtFuture::Launch::Sync, [target, handler = std::move(handler)](Result result) {
        auto apply = [target, handler, result = std::move(result)]() mutable {
            if (target)
                handler(std::move(result));
        };
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), std::move(apply), Qt::QueuedConnection);
    });
}
