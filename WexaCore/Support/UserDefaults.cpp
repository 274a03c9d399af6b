#include "WexaCore/Support/UserDefaults.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/DefaultsError.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/RegularFile.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>

#include <cmath>

namespace {

// Doubles hold every integer up to 2^53 exactly; past that an int would read back changed.
constexpr double exactIntegerLimit = 9007199254740992.0;

} // namespace

QString UserDefaults::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tolvan");
}

void UserDefaults::sweep(const QString &filePath, const QDateTime &now)
{
    const QFileInfo file(filePath);
    TemporarySweep::sweep(
        file.absolutePath(),
        [name = file.fileName()](const QString &target) { return target == name; }, now);
}

UserDefaults::UserDefaults(QString domain, QString folder, QObject *parent)
    : QObject(parent)
    , m_domain(std::move(domain))
    , m_folder(std::move(folder))
    , m_writer(filePath())
{
    connect(&m_writer, &QueuedFileWriter::failed, this, &UserDefaults::writeFailed);
    load();
}

void UserDefaults::flush()
{
    m_writer.flush();
}

QString UserDefaults::filePath() const
{
    return m_folder + QLatin1Char('/') + m_domain + QStringLiteral(".json");
}

void UserDefaults::load()
{
    const QString path = filePath();
    const RegularFile::Read file = RegularFile::read(path, maxFile);
    if (file.status == RegularFile::Read::Status::missing)
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (file.status == RegularFile::Read::Status::notRegular
        || file.status == RegularFile::Read::Status::tooLarge) {
        m_problem = QStringLiteral("Cannot read the settings file “%1”. %2 The settings start "
                                   "empty and no change is saved, so the file is left as it is.")
                        .arg(shown, RegularFile::problem(file, maxFile));
        m_refused = true;
        return;
    }
    QString reason = file.reason;
    std::optional<QJsonObject> object;
    if (file.ok())
        object = Json::parseObject(file.bytes, &reason);
    if (!object) {
        m_problem = QStringLiteral("Cannot read the settings file “%1”. %2. The settings start "
                                   "empty, and the file is kept aside at the next change.")
                        .arg(shown, reason);
        m_keepAsideBeforeWrite = true;
        return;
    }
    m_values = *object;
}

std::optional<bool> UserDefaults::boolValue(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> UserDefaults::intValue(const QString &key) const
{
    const std::optional<double> number = Json::finiteNumber(m_values.value(key));
    if (!number || std::trunc(*number) != *number || std::fabs(*number) > exactIntegerLimit)
        return std::nullopt;
    return static_cast<qint64>(*number);
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    return Json::finiteNumber(m_values.value(key));
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<QJsonValue> UserDefaults::jsonValue(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return found.value();
}

UserDefaults::Changes &UserDefaults::Changes::setBool(const QString &key, bool value)
{
    return put(key, value);
}

UserDefaults::Changes &UserDefaults::Changes::setInt(const QString &key, qint64 value)
{
    if (std::fabs(static_cast<double>(value)) > exactIntegerLimit)
        throw DefaultsError(QStringLiteral("Cannot keep %1 under “%2”: whole numbers in the "
                                           "settings go up to 2^53.")
                                .arg(value)
                                .arg(key));
    return put(key, static_cast<double>(value));
}

UserDefaults::Changes &UserDefaults::Changes::setDouble(const QString &key, double value)
{
    if (!std::isfinite(value))
        throw DefaultsError(
            QStringLiteral("Cannot keep a number that is not finite under “%1”.").arg(key));
    return put(key, value);
}

UserDefaults::Changes &UserDefaults::Changes::setString(const QString &key, const QString &value)
{
    return put(key, value);
}

UserDefaults::Changes &UserDefaults::Changes::setStringList(
    const QString &key, const QStringList &value)
{
    return put(key, QJsonArray::fromStringList(value));
}

UserDefaults::Changes &UserDefaults::Changes::setJson(const QString &key, const QJsonValue &value)
{
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        throw DefaultsError(
            QStringLiteral("Cannot keep a number that is not finite under “%1”.").arg(key));
    return put(key, value);
}

UserDefaults::Changes &UserDefaults::Changes::remove(const QString &key)
{
    return put(key, QJsonValue::Undefined);
}

UserDefaults::Changes &UserDefaults::Changes::put(const QString &key, const QJsonValue &value)
{
    m_entries.append({key, value.isNull() ? QJsonValue(QJsonValue::Undefined) : value});
    return *this;
}

void UserDefaults::setBool(const QString &key, bool value)
{
    apply(Changes().setBool(key, value));
}

void UserDefaults::setInt(const QString &key, qint64 value)
{
    apply(Changes().setInt(key, value));
}

void UserDefaults::setDouble(const QString &key, double value)
{
    apply(Changes().setDouble(key, value));
}

void UserDefaults::setString(const QString &key, const QString &value)
{
    apply(Changes().setString(key, value));
}

void UserDefaults::setStringList(const QString &key, const QStringList &value)
{
    apply(Changes().setStringList(key, value));
}

void UserDefaults::setJson(const QString &key, const QJsonValue &value)
{
    apply(Changes().setJson(key, value));
}

void UserDefaults::remove(const QString &key)
{
    apply(Changes().remove(key));
}

void UserDefaults::apply(const Changes &changes)
{
    QJsonObject next = m_values;
    for (const auto &[key, value] : changes.entries()) {
        if (value.isUndefined())
            next.remove(key);
        else
            next.insert(key, value);
    }
    // A key counts as changed when its final value differs from the one held, so a set that is
    // undone later in the same changes is neither written nor signalled.
    QStringList touched;
    for (const auto &[key, value] : changes.entries()) {
        if (!touched.contains(key) && next.value(key) != m_values.value(key))
            touched.append(key);
    }
    if (touched.isEmpty())
        return;

    if (m_refused)
        throw FileError(m_problem);
    if (m_keepAsideBeforeWrite) {
        // The unreadable file may hold settings someone wants back: move it aside under a
        // name of its own rather than letting the new file replace it.
        const QString path = filePath();
        if (QFileInfo::exists(path) && !AtomicFile::keepAside(path))
            throw FileError(QStringLiteral("Cannot keep the unreadable settings file “%1” "
                                           "aside, so it was not replaced.")
                                .arg(QDir::toNativeSeparators(path)));
        m_keepAsideBeforeWrite = false;
    }
    m_values = next;
    // The worker gets its own copy of the values (a shared, read-only one), and turns it into
    // text there too.
    m_writer.write([next] { return Json::pretty(next); });
    for (const QString &key : std::as_const(touched))
        Q_EMIT changed(key);
}
