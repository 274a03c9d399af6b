#include "WexaCore/Scripts/ScriptSettings.h"

#include "WexaCore/Scripts/SideFile.h"
#include "WexaCore/Scripts/SideFileSweep.h"
#include "WexaCore/Scripts/StoredValue.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/BlobStore.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

QString readOnlyTail()
{
    return QStringLiteral(" It was ignored, so the script opens read only at its defaults.");
}

std::optional<QString> problemOf(const QString &path, const RegularFile::Read &file)
{
    const QString name = QFileInfo(path).fileName();
    if (file.status == RegularFile::Read::Status::tooLarge)
        return name
            + QStringLiteral(" is %1 KB, past the %2 KB limit.")
                  .arg(file.size / 1000)
                  .arg(ScriptSettings::cap / 1000)
            + readOnlyTail();
    return name + QStringLiteral(" is not readable JSON.") + readOnlyTail();
}

// What the file holds: the switch, the values written in it, and the references of the long
// values kept beside it.
struct Parsed
{
    bool readable = false;
    bool editable = false;
    ParamValues values;
    QMap<QString, StoredValue> stored;
    std::optional<QString> problem;
};

Parsed parse(const QString &path)
{
    Parsed parsed;
    const RegularFile::Read file = RegularFile::read(path, ScriptSettings::cap);
    if (file.status == RegularFile::Read::Status::missing) {
        parsed.readable = true;
        return parsed;
    }
    const std::optional<QJsonObject> object
        = file.ok() ? Json::parseObject(file.bytes) : std::nullopt;
    if (!object) {
        parsed.problem = problemOf(path, file);
        return parsed;
    }
    parsed.readable = true;
    parsed.editable = object->value(QStringLiteral("editable")).toBool(false);
    const QJsonObject values = object->value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (const std::optional<ParamValue> value = ParamValue::jsonValue(it.value()))
            parsed.values.insert(it.key(), *value);
        else if (const std::optional<StoredValue> stored = StoredValue::fromJson(it.value()))
            parsed.stored.insert(it.key(), *stored);
    }
    return parsed;
}

ScriptSettings::Loaded load(const QString &scriptPath)
{
    const QString path = ScriptSettings::url(scriptPath);
    Parsed parsed = parse(path);
    ScriptSettings::Loaded loaded;
    loaded.problem = parsed.problem;
    loaded.settings.editable = parsed.editable;
    loaded.settings.values = std::move(parsed.values);
    if (parsed.stored.isEmpty())
        return loaded;
    const BlobStore files(ScriptSettings::storedFolder(scriptPath));
    QStringList problems;
    for (auto it = parsed.stored.cbegin(); it != parsed.stored.cend(); ++it) {
        QString problem;
        if (std::optional<ParamValue> value = it->load(files, &problem)) {
            loaded.settings.values.insert(it.key(), std::move(*value));
            continue;
        }
        problems.append(QStringLiteral("%1 keeps the value of %2, %3, apart, and it cannot be "
                                       "read back: %4 %2 opens at the script's default; the other "
                                       "values are as they were kept.")
                            .arg(QFileInfo(path).fileName(), it.key(), it->display(), problem));
    }
    if (!problems.isEmpty())
        loaded.problem = problems.join(QLatin1Char(' '));
    return loaded;
}

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw ModelError::refused(QStringLiteral("Could not write ") + QFileInfo(path).fileName()
        + QStringLiteral(" beside the script: ") + reason);
}

bool allFinite(const ParamValue &value)
{
    const QList<double> numbers = value.numbers();
    return std::all_of(numbers.begin(), numbers.end(), [](double x) { return std::isfinite(x); });
}

// Removes the files of long values the values file no longer names, once past the grace, and
// the folder when it is left empty.
void sweepStored(const QString &scriptPath, const QSet<QString> &named, const QDateTime &now)
{
    const BlobStore files(ScriptSettings::storedFolder(scriptPath));
    const QFileInfo folder(files.folder());
    if (folder.isSymLink() || !folder.isDir())
        return;
    files.sweep(named, now, SideFileSweep::graceSeconds);
    QDir().rmdir(files.folder());
}

} // namespace

ScriptSettings::Failure::Failure(qint64 size, qint64 cap, QString message)
    : TolvanError(std::move(message))
    , m_size(size)
    , m_cap(cap)
{ }

ScriptSettings::Failure ScriptSettings::Failure::tooLarge(qint64 size, qint64 cap)
{
    return Failure(size, cap,
        QStringLiteral("The values come to at least %1 bytes, past the %2-byte limit of the "
                       "values file, so they were not saved.")
            .arg(size)
            .arg(cap));
}

ScriptSettings::Failure ScriptSettings::Failure::valueTooLong(const QString &name, qint64 size)
{
    return Failure(size, StoredValue::maxBytes,
        QStringLiteral("The value of %1 comes to at least %2 bytes, past the %3-byte limit of a "
                       "value kept in a file of its own, so the values were not saved.")
            .arg(name)
            .arg(size)
            .arg(StoredValue::maxBytes));
}

QString ScriptSettings::url(const QString &scriptPath)
{
    return SideFile::besideScript(scriptPath, QStringLiteral("values.json"));
}

QString ScriptSettings::storedFolder(const QString &scriptPath)
{
    return SideFile::besideScript(scriptPath, QStringLiteral("values"));
}

ScriptSettings::Loaded ScriptSettings::read(const QString &scriptPath)
{
    return load(scriptPath);
}

bool ScriptSettings::isEditable(const QString &scriptPath)
{
    return parse(url(scriptPath)).editable;
}

QStringList ScriptSettings::write(const QString &scriptPath, const QSet<QString> &keeping,
    QString *keptAside, const ParamValues &defaults) const
{
    const QString path = url(scriptPath);
    QStringList leftOut;
    QStringList kept;
    for (auto it = values.begin(); it != values.end(); ++it)
        (keeping.isEmpty() || keeping.contains(it.key()) ? kept : leftOut).append(it.key());
    const auto isOwn = [&](const QString &name) {
        const auto own = defaults.constFind(name);
        return own != defaults.constEnd() && *own == values[name];
    };
    // Long values go to files of their own, but for those the script keeps itself.
    QStringList apart;
    QStringList inFile;
    QSet<QString> omitted;
    for (const QString &name : std::as_const(kept)) {
        if (!StoredValue::isLong(values[name]))
            inFile.append(name);
        else if (isOwn(name))
            omitted.insert(name);
        else
            apart.append(name);
    }
    for (const QString &name : std::as_const(apart)) {
        const ParamValue &value = values[name];
        if (!allFinite(value))
            refuse(path, QStringLiteral("the value of %1 is not a finite number.").arg(name));
        const qint64 least = StoredValue::leastBytes(value);
        if (least > StoredValue::maxBytes)
            throw Failure::valueTooLong(name, least);
    }
    // The values that still equal the script's own, which the file may leave to the script when
    // it runs out of room, the longest first.
    QStringList spare;
    for (const QString &name : std::as_const(inFile)) {
        if (isOwn(name))
            spare.append(name);
    }
    const auto bulk = [&](const QString &name) {
        const ParamValue &value = values[name];
        return value.numbers().size() + value.asString().value_or(QString()).size();
    };
    std::stable_sort(spare.begin(), spare.end(),
        [&](const QString &a, const QString &b) { return bulk(a) > bulk(b); });
    qsizetype nextSpare = 0;
    // Every number of a list takes at least two bytes of the file, a digit and a separator, so
    // values sure to pass the cap are refused before the text is made.
    const auto least = [&] {
        qint64 bytes = 0;
        for (const QString &name : std::as_const(inFile)) {
            if (!omitted.contains(name))
                bytes += 2 * values[name].numbers().size();
        }
        return bytes;
    };
    while (least() > cap && nextSpare < spare.size())
        omitted.insert(spare[nextSpare++]);
    if (const qint64 bytes = least(); bytes > cap)
        throw Failure::tooLarge(bytes, cap);

    // The references of the long values, made without writing their files yet.
    QMap<QString, StoredValue> references;
    for (const QString &name : std::as_const(apart)) {
        try {
            references.insert(name, StoredValue::of(values[name]));
        } catch (const StoredValue::Refused &refused) {
            if (refused.reason() == StoredValue::Refused::Reason::tooLong)
                throw Failure::valueTooLong(name, refused.bytes());
            refuse(path, QStringLiteral("the value of %1 is not a finite number.").arg(name));
        }
    }
    const auto encoded = [&] {
        QJsonObject written;
        for (const QString &name : std::as_const(inFile)) {
            if (omitted.contains(name))
                continue;
            const std::optional<QJsonValue> json = values[name].plainJson();
            if (!json)
                refuse(path, QStringLiteral("the value of %1 is not a finite number.").arg(name));
            written.insert(name, *json);
        }
        for (auto it = references.cbegin(); it != references.cend(); ++it)
            written.insert(it.key(), it->toJson());
        return Json::pretty(QJsonObject {
            {QStringLiteral("editable"), editable}, {QStringLiteral("values"), written}});
    };
    QByteArray bytes = encoded();
    while (bytes.size() > cap && nextSpare < spare.size()) {
        omitted.insert(spare[nextSpare++]);
        bytes = encoded();
    }
    if (bytes.size() > cap)
        throw Failure::tooLarge(bytes.size(), cap);

    const QFileInfo existing(path);
    if (existing.exists() && !existing.isSymLink() && !parse(path).readable) {
        const std::optional<QString> aside = AtomicFile::keepAside(path);
        if (!aside)
            refuse(path, QStringLiteral("the unreadable file there could not be kept aside."));
        if (keptAside)
            *keptAside = *aside;
    }
    // A link in the file's place is refused before anything is written beside it.
    if (existing.isSymLink())
        refuse(path,
            QStringLiteral("Cannot write “%1” because it is a symbolic link.")
                .arg(QDir::toNativeSeparators(path)));
    QSet<QString> named;
    try {
        // The long values' files first, so the file never names one that is not there.
        const BlobStore files(storedFolder(scriptPath));
        for (auto it = references.cbegin(); it != references.cend(); ++it)
            named.insert(StoredValue::keep(values[it.key()], files).hash);
        AtomicFile::write(path, bytes);
    } catch (const FileError &error) {
        refuse(path, error.message());
    } catch (const StoredValue::Refused &refused) {
        refuse(path, refused.message());
    }
    sweepStored(scriptPath, named, QDateTime::currentDateTimeUtc());
    return leftOut;
}
