#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Support/Error.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The values file beside a script, "<base>.values.json": the window's editing switch for the
// script and the values last set for it, as plain JSON values. A long value (StoredValue::isLong)
// is kept once by its content in a file of its own, in the folder "<base>.values" beside it, and
// the values file holds its reference, so a value that builds is a value that is kept whatever
// its length; the history keeps its builds' long values the same way.
struct ScriptSettings
{
    // False means the script opens read only.
    bool editable = false;
    // Names need not belong to the current schema.
    ParamValues values;

    // The largest values file read or written, in bytes. The long values kept beside it do not
    // count; each may take up to StoredValue::maxBytes.
    static constexpr qint64 cap = 262144;

    // The values would make a file larger than the cap, or one of them a file larger than
    // StoredValue::maxBytes; nothing was written. The size is the file's, or at least as many
    // bytes as the values are sure to take when they were refused before the file was made.
    class Failure : public TolvanError
    {
    public:
        static Failure tooLarge(qint64 size, qint64 cap);
        static Failure valueTooLong(const QString &name, qint64 size);
        qint64 size() const { return m_size; }
        qint64 cap() const { return m_cap; }

    private:
        Failure(qint64 size, qint64 cap, QString message);
        qint64 m_size;
        qint64 m_cap;
    };

    struct Loaded;

    // main.scad gives main.values.json in the same folder, part.big.scad part.big.values.json.
    static QString url(const QString &scriptPath);
    // The folder of the long values: main.scad gives main.values in the same folder.
    static QString storedFolder(const QString &scriptPath);

    // Never fails: a missing file gives defaults without a word; a file too large or not
    // readable JSON gives defaults, read only, and a sentence saying so. A long value whose file
    // is missing or damaged is left out, so the script's default stands for it, with a sentence
    // naming it and the file; the other values and the switch are read.
    static Loaded read(const QString &scriptPath);
    // The editing switch alone, as read() reads it, without reading the long values back.
    static bool isEditable(const QString &scriptPath);

    // Writes the file atomically and never through a symbolic link, creating the folder. Only
    // the names in `keeping` are written when it is not empty; the names left out come back in
    // ascending order. An existing file that cannot be read is first moved aside beside it, so
    // hand-edited values are never lost; `keptAside` then receives where it went.
    // A long value is kept in its own file beside it, unless it equals the script's own in
    // `defaults`: the script keeps that one, and reading completes it (ScriptSchema::values).
    // When every other value would pass the cap, values equal to the script's own are left out,
    // the longest first, until the rest fits; they are not in the list returned either. Files of
    // long values it no longer names are removed once older than SideFileSweep::graceSeconds.
    // Throws Failure when the file would pass the cap or a long value is too long for its own
    // file, and ModelError::refused when it cannot be written; the old file is then unchanged.
    QStringList write(const QString &scriptPath, const QSet<QString> &keeping = {},
        QString *keptAside = nullptr, const ParamValues &defaults = {}) const;

    friend bool operator==(const ScriptSettings &, const ScriptSettings &) = default;
};

struct ScriptSettings::Loaded
{
    ScriptSettings settings;
    std::optional<QString> problem;
};
