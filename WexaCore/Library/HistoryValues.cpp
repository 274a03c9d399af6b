#include "WexaCore/Library/HistoryValues.h"

#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Library/RunStoreError.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace HistoryValues {

namespace {

[[noreturn]] void refuse(const QString &name, const StoredValue::Refused &refused)
{
    if (refused.reason() == StoredValue::Refused::Reason::notFinite)
        throw RunStoreError(
            QStringLiteral("Cannot store the build because its value of “%1” is not a finite "
                           "number.")
                .arg(name));
    throw RunStoreError(
        QStringLiteral("Cannot store the build because its value of “%1” comes to at least %2 "
                       "bytes, past the %3-byte limit of a value kept in a file of its own.")
            .arg(name)
            .arg(refused.bytes())
            .arg(StoredValue::maxBytes));
}

// The hashes the folder's indexes set aside name, with `held`; nothing when one of them cannot
// be read whole, since a value it names may then not be known. With `current`, index.json too.
std::optional<QSet<QString>> namedByIndexes(const QString &folder, bool current, QSet<QString> held)
{
    QStringList indexes = QDir(folder).entryList(
        {QStringLiteral("index.broken*.json")}, QDir::Files | QDir::Hidden);
    if (current)
        indexes.prepend(RunIndex::fileName);
    for (const QString &name : std::as_const(indexes)) {
        const RunIndex::Contents read = RunIndex::read(folder + QLatin1Char('/') + name);
        if (read.state != RunIndex::Contents::State::sound
            && read.state != RunIndex::Contents::State::missing)
            return std::nullopt;
        held.unite(referenced(read.runs));
    }
    return held;
}

} // namespace

BlobStore files(const QString &historyFolder)
{
    return BlobStore(historyFolder + QStringLiteral("/values"));
}

void check(const Run &run)
{
    // The rest of the record, as the index will hold it.
    Run rest = run;
    for (auto it = rest.values.begin(); it != rest.values.end();)
        it = StoredValue::isLong(*it) ? rest.values.erase(it) : std::next(it);
    (void)rest.toJson();
    for (auto it = run.values.cbegin(); it != run.values.cend(); ++it) {
        if (!StoredValue::isLong(*it))
            continue;
        const QList<double> numbers = it->numbers();
        if (!std::all_of(numbers.begin(), numbers.end(), [](double x) { return std::isfinite(x); }))
            refuse(it.key(),
                StoredValue::Refused(StoredValue::Refused::Reason::notFinite, 0, QString()));
        const qint64 least = StoredValue::leastBytes(*it);
        if (least > StoredValue::maxBytes)
            refuse(it.key(),
                StoredValue::Refused(StoredValue::Refused::Reason::tooLong, least, QString()));
    }
}

namespace {

// Moves the run's long values into the files; `strict` throws for one that cannot be kept,
// otherwise it stays.
bool keepOne(Run &run, const BlobStore &files, bool strict)
{
    bool moved = false;
    for (auto it = run.values.begin(); it != run.values.end();) {
        if (!StoredValue::isLong(*it)) {
            ++it;
            continue;
        }
        try {
            run.storedValues.insert(it.key(), StoredValue::keep(*it, files));
        } catch (const StoredValue::Refused &refused) {
            if (strict)
                refuse(it.key(), refused);
            ++it;
            continue;
        }
        it = run.values.erase(it);
        moved = true;
    }
    return moved;
}

} // namespace

bool keep(QList<Run> &runs, const QString &historyFolder)
{
    const BlobStore store = files(historyFolder);
    bool moved = false;
    for (Run &run : runs)
        moved = keepOne(run, store, false) || moved;
    return moved;
}

void keep(Run &run, const QString &historyFolder)
{
    keepOne(run, files(historyFolder), true);
}

bool holdsLong(const QList<Run> &runs)
{
    return std::any_of(runs.begin(), runs.end(), [](const Run &run) {
        return std::any_of(run.values.begin(), run.values.end(),
            [](const ParamValue &value) { return StoredValue::isLong(value); });
    });
}

QSet<QString> referenced(const QList<Run> &runs)
{
    QSet<QString> hashes;
    for (const Run &run : runs) {
        for (const StoredValue &stored : run.storedValues)
            hashes.insert(stored.hash);
    }
    return hashes;
}

ParamValues read(const Run &run, const QString &historyFolder, QStringList *problems)
{
    ParamValues values = run.values;
    if (run.storedValues.isEmpty())
        return values;
    const BlobStore store = files(historyFolder);
    for (auto it = run.storedValues.cbegin(); it != run.storedValues.cend(); ++it) {
        QString problem;
        if (std::optional<ParamValue> value = it->load(store, &problem)) {
            values.insert(it.key(), std::move(*value));
            continue;
        }
        if (problems)
            problems->append(
                QStringLiteral("This build's value of “%1”, %2, cannot be read back. %3")
                    .arg(it.key(), it->display(), problem));
    }
    return values;
}

void release(const QString &historyFolder, const QSet<QString> &released, const QList<Run> &runs)
{
    if (released.isEmpty())
        return;
    const std::optional<QSet<QString>> held
        = namedByIndexes(historyFolder, false, referenced(runs));
    if (!held)
        return;
    const BlobStore store = files(historyFolder);
    for (const QString &hash : released) {
        if (!held->contains(hash))
            store.remove(hash);
    }
}

void sweep(const QString &historyFolder, const QDateTime &now)
{
    const std::optional<QSet<QString>> held = namedByIndexes(historyFolder, true, {});
    if (!held)
        return;
    files(historyFolder).sweep(*held, now, TemporarySweep::graceSeconds);
}

} // namespace HistoryValues
