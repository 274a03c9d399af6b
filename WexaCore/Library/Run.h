#pragma once

#include "WexaCore/Library/ExportRecord.h"
#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/StoredValue.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

struct ScriptSchema;

// One kept build of a script: what it was made from and what became of it. Its mesh, thumbnail
// and colours live in the run's folder of the store, named by `id`.
struct Run
{
    QUuid id;
    // As the caller gave it; selects the history folder.
    QString scriptPath;
    QDateTime date;
    // The values the record holds. A run made by a build holds all of them here; the store keeps
    // each long one (StoredValue::isLong) in a file of the history's own and its record holds the
    // reference, so a run read back from the store holds those in `storedValues` instead. A name
    // is in one of the two, never in both. RunStore::values() reads the whole set back.
    ParamValues values;
    // The long values read back only as references, by name.
    QMap<QString, StoredValue> storedValues;
    // Seconds the build took.
    double duration = 0;
    // Extent along x, y and z in millimetres.
    QList<double> size;
    qint64 triangleCount = 0;
    // Oldest first.
    QList<ExportRecord> exports;
    bool pinned = false;
    bool preview = false;
    std::optional<QString> name;
    std::optional<QUuid> stack;
    // Every member of a stack carries the same one.
    std::optional<QString> stackName;
    // The source key the build was made from.
    std::optional<QString> sourceHash;
    // A coarse build made for a parameter set of the script's parameter-set file.
    bool imported = false;
    // Trimmed, never empty.
    std::optional<QString> note;

    bool isExported() const { return !exports.isEmpty(); }

    // Whether the build's values, held or stored, are exactly `values`, name for name.
    bool hasValues(const ParamValues &values) const;
    // Whether the build's values laid over the schema's defaults, as ScriptSchema::values lays
    // them, are `wanted`; a stored value counts as far as Defines::fits tells.
    bool hasValues(const ScriptSchema &schema, const ParamValues &wanted) const;
    bool isExportable() const { return !preview && !imported; }

    // Whether this run stands for a build of `values` at the given quality from the current
    // source: the values and the preview flag agree, and the stored source key equals `source`,
    // or, for a run stored without a key, its date is not before `scriptModified`. With neither
    // to go by nothing shows the run was made from this source, so it does not match.
    bool isBuild(const ParamValues &values, bool preview, const std::optional<QString> &source,
        const std::optional<QDateTime> &scriptModified) const;
    // The same rule without the preview check.
    bool isBuildOfValues(const ParamValues &values, const std::optional<QString> &source,
        const std::optional<QDateTime> &scriptModified) const;

    // The index form, the stored values as their references. Throws RunStoreError for a value
    // JSON cannot hold (a number that is not finite, an invalid date), so such a run is refused
    // before anything is stored.
    QJsonObject toJson() const;
    // nullopt when a required key is missing or a key holds a value of the wrong kind.
    static std::optional<Run> fromJson(const QJsonValue &json);

    friend bool operator==(const Run &, const Run &) = default;
};

size_t qHash(const Run &run, size_t seed = 0);
QDebug operator<<(QDebug debug, const Run &run);
