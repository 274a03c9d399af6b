// The moves of histories along with the folder their scripts lie in (a project's rename), and the
// completion at the next start of one that was killed.
//
// A move is recorded first, in the store's root as ".folder-move-<UUID>.json" naming both
// folders and each script's old and new path; then the folder moves; then each history follows
// it; then the record goes. Whether the folder is at its new place tells a move killed at any
// step apart: before the folder moved no history has, and after it every history follows. The
// writers of records and those who complete them take turns through one lock, so a record
// found under it belongs to a move whose writer is gone.

#include "WexaCore/Library/RunStore.h"

#include "WexaCore/Library/HistoryLock.h"
#include "WexaCore/Library/RunIndex.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/RegularFile.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <exception>

namespace {

// Far more than the record of a project with thousands of scripts takes.
constexpr qint64 recordCap = 16 * 1024 * 1024;

struct Record
{
    QString from;
    QString to;
    QList<RenamedScript> scripts;
};

bool isRecordName(const QString &name)
{
    static const QRegularExpression record(
        QStringLiteral("\\A\\.folder-move-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                       "[0-9A-F]{12}\\.json\\z"));
    return record.match(name).hasMatch();
}

QJsonObject pair(const QString &from, const QString &to)
{
    return {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
}

QByteArray encode(const Record &record)
{
    QJsonArray scripts;
    for (const RenamedScript &script : record.scripts)
        scripts.append(pair(script.oldPath, script.newPath));
    QJsonObject object = pair(record.from, record.to);
    object.insert(QStringLiteral("scripts"), scripts);
    return Json::pretty(object);
}

std::optional<Record> decode(const QByteArray &bytes)
{
    const std::optional<QJsonObject> object = Json::parseObject(bytes);
    if (!object)
        return std::nullopt;
    const auto paths = [](const QJsonObject &entry) -> std::optional<RenamedScript> {
        const QJsonValue from = entry.value(QStringLiteral("from"));
        const QJsonValue to = entry.value(QStringLiteral("to"));
        if (!from.isString() || !to.isString() || from.toString().isEmpty()
            || to.toString().isEmpty())
            return std::nullopt;
        return RenamedScript {from.toString(), to.toString()};
    };
    const std::optional<RenamedScript> folder = paths(*object);
    const QJsonValue scripts = object->value(QStringLiteral("scripts"));
    if (!folder || !scripts.isArray())
        return std::nullopt;
    Record record {folder->oldPath, folder->newPath, {}};
    for (const QJsonValue &script : scripts.toArray()) {
        const std::optional<RenamedScript> move = paths(script.toObject());
        if (!move)
            return std::nullopt;
        record.scripts.append(*move);
    }
    return record;
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString RunStore::movesLockPath() const
{
    // No key is named so: every key ends in "-" and eight hexadecimal digits.
    return m_root + QStringLiteral("/.folder-moves.lock");
}

bool RunStore::settleMove(const QString &from, const QString &to) const
{
    if (from == to || key(from) == key(to))
        return true;
    try {
        const bool fromFirst = key(from) < key(to);
        const HistoryLock first(lockPath(fromFirst ? from : to));
        const HistoryLock second(lockPath(fromFirst ? to : from));
        const QString newFolder = historyFolder(to);
        if (QFileInfo(historyFolder(from)).isDir() && !isThere(newFolder))
            return moveHeld(from, to);
        // Another history took the new key first: the old one stays where it is, unshown.
        if (!QFileInfo(newFolder).isDir() || QFileInfo(newFolder).isSymLink())
            return true;
        // A move killed between the folder's rename and its index's write left its records
        // pointing at the old path.
        RunIndex::Contents read = RunIndex::read(indexPath(to));
        if (read.state == RunIndex::Contents::State::refused)
            return true;
        bool changed = false;
        for (Run &run : read.runs) {
            if (run.scriptPath == from) {
                run.scriptPath = to;
                changed = true;
            }
        }
        if (changed)
            commit(newFolder, read, read.runs);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool RunStore::moveWithFolder(const QString &fromFolder, const QString &toFolder,
    const QList<RenamedScript> &scripts, const std::function<bool()> &moveFolder) const
{
    const HistoryLock lock(movesLockPath());
    const QString record = m_root + QStringLiteral("/.folder-move-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    AtomicFile::write(record, encode({fromFolder, toFolder, scripts}));
    bool moved = false;
    try {
        moved = moveFolder();
    } catch (...) {
        QFile::remove(record);
        throw;
    }
    if (!moved) {
        QFile::remove(record);
        return false;
    }
    bool settled = true;
    for (const RenamedScript &script : scripts)
        settled = settleMove(script.oldPath, script.newPath) && settled;
    if (settled)
        QFile::remove(record);
    return true;
}

void RunStore::finishMoves() const
{
    // A record whose write was killed never named a move that began.
    TemporarySweep::sweep(m_root, isRecordName, QDateTime::currentDateTime());
    QStringList records = QDir(m_root).entryList(
        {QStringLiteral(".folder-move-*.json")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    records.removeIf([](const QString &name) { return !isRecordName(name); });
    if (records.isEmpty())
        return;
    try {
        const HistoryLock lock(movesLockPath());
        for (const QString &name : std::as_const(records)) {
            const QString path = m_root + QLatin1Char('/') + name;
            const RegularFile::Read read = RegularFile::read(path, recordCap);
            if (read.status == RegularFile::Read::Status::missing)
                continue;
            const std::optional<Record> record = read.ok() ? decode(read.bytes) : std::nullopt;
            if (!record)
                continue;
            bool settled = true;
            if (!isThere(record->from) && QFileInfo(record->to).isDir()) {
                for (const RenamedScript &script : record->scripts)
                    settled = settleMove(script.oldPath, script.newPath) && settled;
            }
            if (settled)
                QFile::remove(path);
        }
    } catch (const std::exception &) {
        // A move whose lock cannot be had now is completed at a later start.
    }
}
