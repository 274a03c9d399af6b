#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/Job.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

QCoro::Task<QList<ScadFinding>> OpenSCAD::parseCheck(
    QString text, QString script, double timeout, std::shared_ptr<CancelFlag> cancel) const
{
    const QFileInfo info(script);
    const QString stem = QStringLiteral(".") + info.completeBaseName()
        + QStringLiteral(".parsecheck-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString copyName = stem + QStringLiteral(".scad");
    const QString copy = info.absolutePath() + QLatin1Char('/') + copyName;
    const QString echo = info.absolutePath() + QLatin1Char('/') + stem + QStringLiteral(".txt");

    // A scratch copy, removed after the check: it need not wait for the disk, which under load
    // would hold the window for as long as the flush takes.
    AtomicFile::write(
        copy, text.toUtf8(), AtomicFile::Access::shared, AtomicFile::Durability::cached);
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

    Job job(m_binary,
        {QStringLiteral("--export-format"), QStringLiteral("echo"), QStringLiteral("-o"), echo,
            copy},
        info.absolutePath());
    try {
        auto running = job.run(timeout, cancel);
        co_await std::move(running);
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
    co_return ScadCheck::fromLog(combined);
}
