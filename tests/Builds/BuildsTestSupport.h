#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace BuildsTest {

inline QString fixture(const QString &name)
{
    return QStringLiteral(TOLVAN_FIXTURES "/Builds/") + name;
}

// Copies a fixture into `folder` under `name` and gives its path.
inline QString place(const QString &fixtureName, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile::copy(fixture(fixtureName), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// True when some process's command line holds `text`.
inline bool running(const QString &text)
{
    QProcess pgrep;
    // The ids it prints are not wanted, only whether it found one.
    pgrep.setStandardOutputFile(QProcess::nullDevice());
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), text});
    return pgrep.waitForFinished() && pgrep.exitStatus() == QProcess::NormalExit
        && pgrep.exitCode() == 0;
}

// The files in the temporary folder whose names begin with "wexa-".
inline QStringList leftovers()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("wexa-*")}, QDir::Files | QDir::Hidden);
}

struct Caught
{
    std::exception_ptr failure;
};

template <typename T> QCoro::Task<Caught> catching(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Caught {std::current_exception()};
    }
    co_return Caught {};
}

// Runs the task to its end and gives the exception it threw, if any. (QCoro 0.8's waitFor never
// returns when the awaited task throws, so the exception is caught inside a coroutine.)
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    auto caught = catching(std::move(task));
    return QCoro::waitFor(std::move(caught)).failure;
}

} // namespace BuildsTest
