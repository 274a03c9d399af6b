#include "WexaCore/Library/RunStore.h"

#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/HistoryLock.h"
#include "WexaCore/Library/HistoryValues.h"
#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Library/RunRecords.h"
#include "WexaCore/Library/RunStoreError.h"
#include "WexaCore/Library/RunSweep.h"
#include "WexaCore/Meshes/ColourError.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

namespace {

// The longest stem of a history folder's name. A key names histories already on disk, so it
// keeps the cap it was made with: its folder's name, and the name of its lock file (".", the key,
// ".lock"), still fit the 255 bytes of a name.
constexpr qsizetype keyStemLength = 240;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Renames a damaged index beside itself under the first free name, so its records outlive the
// next write. QFile::rename never replaces an existing file.
void setAside(const QString &folder)
{
    const QString index = folder + QLatin1Char('/') + RunIndex::fileName;
    if (!QFileInfo::exists(index) && !QFileInfo(index).isSymLink())
        return;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = attempt == 1 ? QStringLiteral("index.broken.json")
                                          : QStringLiteral("index.broken-%1.json").arg(attempt);
        const QString target = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::rename(index, target))
            return;
        break;
    }
    throw RunStoreError(QStringLiteral("Cannot change the build history because its damaged "
                                       "index “%1” could not be set aside. Move the file away "
                                       "and try again.")
                            .arg(QDir::toNativeSeparators(index)));
}

// An index that was refused is left as it is, so nothing may change the history it stands for.
void refuseUnread(const RunIndex::Contents &read)
{
    if (read.state == RunIndex::Contents::State::refused)
        throw RunStoreError(read.problem);
}

} // namespace

RunStore::RunStore(QString root)
    : m_root(std::move(root))
{ }

RunStore RunStore::defaultStore()
{
    return RunStore(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tolvan/runs"));
}

QString RunStore::key(const QString &scriptPath)
{
    const QString fileName
        = scriptPath.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    const qsizetype point = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = point > 0 ? fileName.left(point) : fileName;
    const QString base
        = ExportNamer::sanitise(ExportNamer::displayName(scriptPath) + QLatin1Char('-') + stem);
    const QByteArray digest
        = QCryptographicHash::hash(scriptPath.toUtf8(), QCryptographicHash::Sha256);
    // Long or hidden names would make a folder that cannot be created or is not seen.
    return ExportNamer::fileSafe(base, keyStemLength) + QLatin1Char('-')
        + QString::fromLatin1(digest.left(4).toHex());
}

QString RunStore::historyFolder(const QString &scriptPath) const
{
    return m_root + QLatin1Char('/') + key(scriptPath);
}

QString RunStore::indexPath(const QString &scriptPath) const
{
    return historyFolder(scriptPath) + QLatin1Char('/') + RunIndex::fileName;
}

QString RunStore::lockPath(const QString &scriptPath) const
{
    return lockPathOfKey(key(scriptPath));
}

QString RunStore::lockPathOfKey(const QString &key) const
{
    // Beside the history folder rather than in it, so a moved history takes no lock along.
    return m_root + QStringLiteral("/.") + key + QStringLiteral(".lock");
}

QString RunStore::runFolder(const Run &run) const
{
    return historyFolder(run.scriptPath) + QLatin1Char('/') + uuidText(run.id);
}

QString RunStore::stlURL(const Run &run) const
{
    return runFolder(run) + QStringLiteral("/mesh.stl");
}

QString RunStore::thumbnailURL(const Run &run) const
{
    return runFolder(run) + QStringLiteral("/thumb.png");
}

QString RunStore::coloursURL(const Run &run) const
{
    return runFolder(run) + QStringLiteral("/colours.bin");
}

QList<Run> RunStore::list(const QString &scriptPath) const
{
    return RunIndex::read(indexPath(scriptPath)).runs;
}

ParamValues RunStore::values(const Run &run, QStringList *problems) const
{
    return HistoryValues::read(run, historyFolder(run.scriptPath), problems);
}

std::optional<ParamValues> RunStore::valuesInMemory(const Run &run)
{
    ParamValues values = run.values;
    for (auto it = run.storedValues.cbegin(); it != run.storedValues.cend(); ++it) {
        std::optional<ParamValue> known = it->known();
        if (!known)
            return std::nullopt;
        values.insert(it.key(), std::move(*known));
    }
    return values;
}

void RunStore::commit(const QString &folder, const RunIndex::Contents &read, QList<Run> runs) const
{
    refuseUnread(read);
    // Before the index names them; a record read from an old index gets its long values kept
    // apart here, so the index is small again.
    HistoryValues::keep(runs, folder);
    const QByteArray bytes = RunIndex::encode(runs);
    AtomicFile::makeFolder(folder);
    if (read.state == RunIndex::Contents::State::damaged)
        setAside(folder);
    AtomicFile::write(folder + QLatin1Char('/') + RunIndex::fileName, bytes);
    // The files only the records that went named.
    HistoryValues::release(folder,
        HistoryValues::referenced(read.runs).subtract(HistoryValues::referenced(runs)), runs);
}

void RunStore::write(const QString &scriptPath, const QList<Run> &runs) const
{
    const HistoryLock lock(lockPath(scriptPath));
    const RunIndex::Contents read = RunIndex::read(indexPath(scriptPath));
    commit(historyFolder(scriptPath), read, runs);
}

void RunStore::save(const Run &run, const QByteArray &stl,
    const std::optional<QByteArray> &thumbnail, const std::optional<MeshColours> &colours) const
{
    // The mesh can be built again, and flushing tens of megabytes would cost more than the
    // rest of the save; the index written after it stays durable.
    store(
        run,
        [&stl](const QString &target) {
            AtomicFile::write(
                target, stl, AtomicFile::Access::shared, AtomicFile::Durability::cached);
        },
        thumbnail, colours);
}

void RunStore::adopt(const Run &run, const QString &stlFile,
    const std::optional<QByteArray> &thumbnail, const std::optional<MeshColours> &colours) const
{
    store(
        run,
        [&stlFile](const QString &target) {
            if (::rename(
                    QFile::encodeName(stlFile).constData(), QFile::encodeName(target).constData())
                == 0)
                return;
            if (errno != EXDEV)
                throw FileError(QStringLiteral("Cannot store the built mesh \u201C%1\u201D. %2.")
                                    .arg(QDir::toNativeSeparators(stlFile),
                                        QString::fromLocal8Bit(std::strerror(errno))));
            QFile file(stlFile);
            if (!file.open(QIODevice::ReadOnly))
                throw FileError(QStringLiteral("Cannot read the built mesh \u201C%1\u201D.")
                                    .arg(QDir::toNativeSeparators(stlFile)));
            AtomicFile::write(
                target, file.readAll(), AtomicFile::Access::shared, AtomicFile::Durability::cached);
            file.remove();
        },
        thumbnail, colours);
}

void RunStore::store(const Run &run, const std::function<void(const QString &)> &placeMesh,
    const std::optional<QByteArray> &thumbnail, const std::optional<MeshColours> &colours) const
{
    // Refuses a run the index cannot hold before any file is written.
    HistoryValues::check(run);
    const HistoryLock lock(lockPath(run.scriptPath));
    // Read first, so an index that is refused leaves no run folder behind.
    RunIndex::Contents read = RunIndex::read(indexPath(run.scriptPath));
    refuseUnread(read);
    Run kept = run;
    HistoryValues::keep(kept, historyFolder(run.scriptPath));
    AtomicFile::makeFolder(runFolder(run));
    placeMesh(stlURL(run));
    if (thumbnail)
        AtomicFile::write(thumbnailURL(run), *thumbnail);
    if (colours)
        AtomicFile::write(coloursURL(run), colours->encoded());

    QList<Run> runs = read.runs;
    runs.removeIf([&run](const Run &stored) { return stored.id == run.id; });
    runs.prepend(kept);
    commit(historyFolder(run.scriptPath), read, runs);
}

void RunStore::update(const Run &run) const
{
    HistoryValues::check(run);
    const HistoryLock lock(lockPath(run.scriptPath));
    const RunIndex::Contents read = RunIndex::read(indexPath(run.scriptPath));
    QList<Run> runs = read.runs;
    for (Run &stored : runs) {
        if (stored.id == run.id)
            stored = run;
    }
    commit(historyFolder(run.scriptPath), read, runs);
}

void RunStore::remove(const Run &run) const
{
    const HistoryLock lock(lockPath(run.scriptPath));
    const RunIndex::Contents read = RunIndex::read(indexPath(run.scriptPath));
    refuseUnread(read);
    // A folder already gone, or one that cannot be removed, still lets the record go.
    QDir(runFolder(run)).removeRecursively();
    QList<Run> runs = read.runs;
    RunRecords::drop(runs, {run.id});
    commit(historyFolder(run.scriptPath), read, runs);
}

void RunStore::prune(const QString &scriptPath, int keep) const
{
    const HistoryLock lock(lockPath(scriptPath));
    const RunIndex::Contents read = RunIndex::read(indexPath(scriptPath));
    QList<QUuid> doomed;
    qsizetype passed = 0;
    for (const Run &run : std::as_const(read.runs)) {
        if (run.isExported() || run.pinned || run.stack)
            continue;
        if (passed < keep) {
            ++passed;
            continue;
        }
        QDir(runFolder(run)).removeRecursively();
        doomed.append(run.id);
    }
    if (doomed.isEmpty())
        return;
    QList<Run> runs = read.runs;
    RunRecords::drop(runs, doomed);
    commit(historyFolder(scriptPath), read, runs);
}

void RunStore::setThumbnail(const Run &run, const QByteArray &png) const
{
    const HistoryLock lock(lockPath(run.scriptPath));
    if (!QFileInfo(runFolder(run)).isDir())
        throw FileError(QStringLiteral("Cannot write “%1” because the build's folder is gone.")
                            .arg(QDir::toNativeSeparators(thumbnailURL(run))));
    AtomicFile::write(thumbnailURL(run), png);
}

void RunStore::setColours(const MeshColours &colours, const Run &run) const
{
    const HistoryLock lock(lockPath(run.scriptPath));
    AtomicFile::makeFolder(runFolder(run));
    AtomicFile::write(coloursURL(run), colours.encoded());
}

std::optional<MeshColours> RunStore::colours(const Run &run, qint64 triangles) const
{
    // The largest file a valid colour set can have: header, full palette, two slots a triangle.
    constexpr qint64 limit = 10 + 3 * MeshColours::maxColours + 4 * MeshColours::maxTriangles;
    const QByteArray bytes = RegularFile::read(coloursURL(run), limit).bytes;
    if (bytes.isEmpty())
        return std::nullopt;
    try {
        return MeshColours::decode(bytes, triangles);
    } catch (const ColourError &) {
        return std::nullopt;
    }
}

std::optional<QUuid> RunStore::stack(const Run &moving, const Run &target) const
{
    if (moving.scriptPath != target.scriptPath || moving.id == target.id)
        return target.stack;
    const HistoryLock lock(lockPath(target.scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(target.scriptPath));
    const std::optional<QUuid> stackId = RunRecords::join(read.runs, moving.id, target.id);
    if (!stackId)
        return std::nullopt;
    commit(historyFolder(target.scriptPath), read, read.runs);
    return stackId;
}

void RunStore::unstack(const Run &run) const
{
    const HistoryLock lock(lockPath(run.scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(run.scriptPath));
    if (!RunRecords::leave(read.runs, run.id))
        return;
    commit(historyFolder(run.scriptPath), read, read.runs);
}

void RunStore::renameStack(
    const QUuid &stack, const QString &scriptPath, const QString &typed) const
{
    const HistoryLock lock(lockPath(scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(scriptPath));
    if (!RunRecords::nameStack(read.runs, stack, BuildName::cleaned(typed)))
        return;
    commit(historyFolder(scriptPath), read, read.runs);
}

void RunStore::changeRecord(const Run &run, const std::function<bool(Run &)> &change) const
{
    const HistoryLock lock(lockPath(run.scriptPath));
    RunIndex::Contents read = RunIndex::read(indexPath(run.scriptPath));
    Run *stored = RunRecords::find(read.runs, run.id);
    if (!stored || !change(*stored))
        return;
    commit(historyFolder(run.scriptPath), read, read.runs);
}

void RunStore::rename(const Run &run, const QString &typed) const
{
    changeRecord(run, [name = BuildName::cleaned(typed)](Run &stored) {
        stored.name = name;
        return true;
    });
}

void RunStore::setNote(const Run &run, const QString &typed) const
{
    const QString note = typed.trimmed();
    changeRecord(run, [&note](Run &stored) {
        stored.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        return true;
    });
}

void RunStore::setPinned(const Run &run, bool pinned) const
{
    changeRecord(run, [pinned](Run &stored) {
        if (stored.pinned == pinned)
            return false;
        stored.pinned = pinned;
        return true;
    });
}

void RunStore::addExport(const Run &run, const ExportRecord &record) const
{
    changeRecord(run, [&record](Run &stored) {
        stored.exports.append(record);
        return true;
    });
}

bool RunStore::moveHistory(const QString &from, const QString &to) const
{
    if (from == to || key(from) == key(to))
        return false;
    try {
        // Both histories are held, always in the same order, so two moves cannot deadlock.
        const bool fromFirst = key(from) < key(to);
        const HistoryLock first(lockPath(fromFirst ? from : to));
        const HistoryLock second(lockPath(fromFirst ? to : from));
        return moveHeld(from, to);
    } catch (const std::exception &) {
        return false;
    }
}

bool RunStore::moveHeld(const QString &from, const QString &to) const
{
    const QString oldFolder = historyFolder(from);
    const QString newFolder = historyFolder(to);
    if (!QFileInfo(oldFolder).isDir() || QFileInfo::exists(newFolder)
        || QFileInfo(newFolder).isSymLink())
        return false;
    RunIndex::Contents read = RunIndex::read(indexPath(from));
    if (read.state == RunIndex::Contents::State::refused || !QDir().rename(oldFolder, newFolder))
        return false;
    try {
        for (Run &run : read.runs)
            run.scriptPath = to;
        commit(newFolder, read, read.runs);
        return true;
    } catch (const std::exception &) {
        QDir().rename(newFolder, oldFolder);
        return false;
    }
}

void RunStore::sweep() const
{
    finishMoves();
    RunSweep::sweep(*this);
}
