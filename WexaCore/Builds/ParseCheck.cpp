#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/BackgroundWork.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// The whole check, on a background thread that waits for OpenSCAD. The main thread would
// otherwise be held each time typing pauses: by the encoding and write of a long script's copy,
// and by the start of the process, whose fork copies the window's page tables. OpenSCAD inherits
// the thread's niceness, so its parse gives way to the window as the thread's own work does.
QList<ScadFinding> checkHere(const QString &binary, const QString &text, const QString &script,
    double timeout, const std::shared_ptr<CancelFlag> &cancel)
{
    const QFileInfo info(script);
    const QString stem = QStringLiteral(".") + info.completeBaseName()
        + QStringLiteral(".parsecheck-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString copyName = stem + QStringLiteral(".scad");
    const QString copy = info.absolutePath() + QLatin1Char('/') + copyName;
    const QString echo = info.absolutePath() + QLatin1Char('/') + stem + QStringLiteral(".txt");

    // A scratch copy, removed after the check. It need not wait for the disk, which under load
    // would hold the check for as long as the flush takes.
    struct Remove
    {
        QString copy;
        QString echo;
        ~Remove()
        {
            QFile::remove(copy);
            QFile::remove(echo);
        }
    } remove {copy, echo};
    AtomicFile::write(
        copy, text.toUtf8(), AtomicFile::Access::shared, AtomicFile::Durability::cached);
    // Typing on while the copy was written has made this check stale before OpenSCAD starts.
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();

    Job job(binary,
        {QStringLiteral("--export-format"), QStringLiteral("echo"), QStringLiteral("-o"), echo,
            copy},
        info.absolutePath());
    try {
        job.runHere(timeout, cancel);
    } catch (const StartFailure &start) {
        throw BuildError(QStringLiteral("Cannot start OpenSCAD: ") + start.description(), {});
    }
    if (job.cancelled() || (cancel && cancel->isCancelled()))
        throw TaskCancelled();
    if (job.timedOut())
        throw BuildError(QStringLiteral("The check stopped after ")
                + QString::number(qint64(timeout)) + QStringLiteral(" s."),
            job.logText());

    QString combined;
    QFile output(echo);
    if (output.open(QIODevice::ReadOnly))
        combined = QString::fromUtf8(output.readAll());
    combined += job.logText();
    combined.replace(copyName, info.fileName());
    return ScadCheck::fromLog(combined);
}

} // namespace

// Not a coroutine: GCC 12 can destroy a coroutine's local twice when a lambda inside it copies
// the local, so the work is handed to the pool from a plain function.
QCoro::Task<QList<ScadFinding>> OpenSCAD::parseCheck(
    QString text, QString script, double timeout, std::shared_ptr<CancelFlag> cancel) const
{
    return BackgroundWork::run([binary = m_binary, text, script, timeout, cancel] {
        return checkHere(binary, text, script, timeout, cancel);
    });
}
