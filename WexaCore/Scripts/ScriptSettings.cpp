#include "WexaCore/Scripts/ScriptSettings.h"

#include "WexaCore/Scripts/SideFile.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

ScriptSettings::Loaded load(const QString &path)
{
    ScriptSettings::Loaded loaded;
    const RegularFile::Read file = RegularFile::read(path, ScriptSettings::cap);
    if (file.status == RegularFile::Read::Status::missing)
        return loaded;
    const std::optional<QJsonObject> object
        = file.ok() ? Json::parseObject(file.bytes) : std::nullopt;
    if (!object) {
        loaded.problem = problemOf(path, file);
        return loaded;
    }
    loaded.settings.editable = object->value(QStringLiteral("editable")).toBool(false);
    const QJsonObject values = object->value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (const std::optional<ParamValue> value = ParamValue::jsonValue(it.value()))
            loaded.settings.values.insert(it.key(), *value);
    }
    return loaded;
}

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw ModelError::refused(QStringLiteral("Could not write ") + QFileInfo(path).fileName()
        + QStringLiteral(" beside the script: ") + reason);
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

QString ScriptSettings::url(const QString &scriptPath)
{
    return SideFile::besideScript(scriptPath, QStringLiteral("values.json"));
}

ScriptSettings::Loaded ScriptSettings::read(const QString &scriptPath)
{
    return load(url(scriptPath));
}

QStringList ScriptSettings::write(const QString &scriptPath, const QSet<QString> &keeping,
    QString *keptAside, const ParamValues &defaults) const
{
    const QString path = url(scriptPath);
    QStringList leftOut;
    QStringList kept;
    for (auto it = values.begin(); it != values.end(); ++it)
        (keeping.isEmpty() || keeping.contains(it.key()) ? kept : leftOut).append(it.key());
    // The values that still equal the script's own, which the file may leave to the script when
    // it runs out of room, the longest first.
    QStringList spare;
    for (const QString &name : std::as_const(kept)) {
        const auto own = defaults.constFind(name);
        if (own != defaults.constEnd() && *own == values[name])
            spare.append(name);
    }
    const auto bulk = [&](const QString &name) {
        const ParamValue &value = values[name];
        return value.numbers().size() + value.asString().value_or(QString()).size();
    };
    std::stable_sort(spare.begin(), spare.end(),
        [&](const QString &a, const QString &b) { return bulk(a) > bulk(b); });
    QSet<QString> omitted;
    qsizetype nextSpare = 0;
    // Every number of a list takes at least two bytes of the file, a digit and a separator, so
    // values sure to pass the cap are refused before a text of a million numbers is made.
    const auto least = [&] {
        qint64 bytes = 0;
        for (const QString &name : std::as_const(kept)) {
            if (!omitted.contains(name))
                bytes += 2 * values[name].numbers().size();
        }
        return bytes;
    };
    while (least() > cap && nextSpare < spare.size())
        omitted.insert(spare[nextSpare++]);
    if (const qint64 bytes = least(); bytes > cap)
        throw Failure::tooLarge(bytes, cap);
    const auto encoded = [&] {
        QJsonObject written;
        for (const QString &name : std::as_const(kept)) {
            if (omitted.contains(name))
                continue;
            const std::optional<QJsonValue> json = values[name].plainJson();
            if (!json)
                refuse(path, QStringLiteral("the value of %1 is not a finite number.").arg(name));
            written.insert(name, *json);
        }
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
    if (existing.exists() && !existing.isSymLink() && load(path).problem) {
        const std::optional<QString> aside = AtomicFile::keepAside(path);
        if (!aside)
            refuse(path, QStringLiteral("the unreadable file there could not be kept aside."));
        if (keptAside)
            *keptAside = *aside;
    }
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError &error) {
        refuse(path, error.message());
    }
    return leftOut;
}
