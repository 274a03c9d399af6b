#include "WexaCore/Library/RunSweep.h"

#include "WexaCore/Library/HistoryLock.h"
#include "WexaCore/Library/HistoryValues.h"
#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <exception>
#include <optional>

namespace {

const QStringList runFileNames
    = {QStringLiteral("mesh.stl"), QStringLiteral("thumb.png"), QStringLiteral("colours.bin")};

bool isOld(const QFileInfo &entry, const QDateTime &now)
{
    const QDateTime modified = entry.lastModified();
    return modified.isValid() && modified.secsTo(now) >= RunStore::sweepGraceSeconds;
}

// Only a folder named as the store names a run's folder is taken for one.
bool isRunFolderName(const QString &name)
{
    const QUuid id = QUuid::fromString(name);
    return !id.isNull() && id.toString(QUuid::WithoutBraces).toUpper() == name;
}

void removeTemporaries(const QString &folder, const QStringList &targets, const QDateTime &now)
{
    TemporarySweep::sweep(
        folder, [&targets](const QString &target) { return targets.contains(target); }, now);
}

// The ids of the runs that an index of the folder holds, also one set aside as damaged; nothing
// when an index cannot be read whole, since then a run it holds may not be known.
std::optional<QSet<QString>> heldRuns(const QString &folder)
{
    QStringList indexes = QDir(folder).entryList(
        {QStringLiteral("index.broken*.json")}, QDir::Files | QDir::Hidden);
    indexes.prepend(RunIndex::fileName);
    QSet<QString> held;
    for (const QString &name : std::as_const(indexes)) {
        const RunIndex::Contents read = RunIndex::read(folder + QLatin1Char('/') + name);
        if (read.state != RunIndex::Contents::State::sound
            && read.state != RunIndex::Contents::State::missing)
            return std::nullopt;
        for (const Run &run : read.runs)
            held.insert(run.id.toString(QUuid::WithoutBraces).toUpper());
    }
    return held;
}

// Writes a sound index whose records hold long values themselves again with the values kept in
// the history's files: an index written before they were kept apart, which may be past the size
// an index is read whole at. One that is damaged is left to the store, which sets it aside
// before it writes.
void keepLongValuesApart(const QString &folder)
{
    const QString index = folder + QLatin1Char('/') + RunIndex::fileName;
    RunIndex::Contents read = RunIndex::read(index);
    if (read.state != RunIndex::Contents::State::sound || !HistoryValues::holdsLong(read.runs))
        return;
    if (HistoryValues::keep(read.runs, folder))
        AtomicFile::write(index, RunIndex::encode(read.runs));
}

} // namespace

void RunSweep::sweep(const RunStore &store)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList histories
        = QDir(store.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &key : histories) {
        const QString folder = store.root() + QLatin1Char('/') + key;
        try {
            // A writer that holds the history is mid-change; its files are not leftovers.
            const HistoryLock lock(store.lockPathOfKey(key));
            removeTemporaries(folder, {RunIndex::fileName}, now);
            try {
                keepLongValuesApart(folder);
            } catch (const std::exception &) {
                // Kept apart at the history's next change.
            }
            HistoryValues::sweep(folder, now);
            const std::optional<QSet<QString>> held = heldRuns(folder);
            const QFileInfoList runs
                = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
            for (const QFileInfo &run : runs) {
                if (!isRunFolderName(run.fileName()))
                    continue;
                if (held && !held->contains(run.fileName()) && isOld(run, now))
                    QDir(run.absoluteFilePath()).removeRecursively();
                else
                    removeTemporaries(run.absoluteFilePath(), runFileNames, now);
            }
        } catch (const std::exception &) {
            // A history that cannot be locked now is swept at a later start.
        }
    }
}
