#pragma once

#include "WexaCore/Support/Error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

// QCoro::waitFor never returns from a task that throws, so tests wait for this instead: the
// task's value, or the sentence of the error it threw.
template <typename T> struct Settled
{
    std::optional<T> value;
    QString error;
};

template <typename T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> result;
    try {
        result.value = co_await std::move(task);
    } catch (const TolvanError &error) {
        result.error = error.message();
    }
    co_return result;
}
