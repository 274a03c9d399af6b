#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Support/Error.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The values file beside a script, "<base>.values.json": the window's editing switch for the
// script and the values last set for it, as plain JSON values.
struct ScriptSettings
{
    // False means the script opens read only.
    bool editable = false;
    // Names need not belong to the current schema.
    ParamValues values;

    // The largest values file read or written, in bytes.
    static constexpr qint64 cap = 262144;

    // The values would make a file larger than the cap; nothing was written. The size is the
    // file's, or at least as many bytes as the values are sure to take when they were refused
    // before the file was made.
    class Failure : public TolvanError
    {
    public:
        static Failure tooLarge(qint64 size, qint64 cap);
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

    // Never fails: a missing file gives defaults without a word; a file too large or not
    // readable JSON gives defaults, read only, and a sentence saying so.
    static Loaded read(const QString &scriptPath);

    // Writes the file atomically and never through a symbolic link, creating the folder. Only
    // the names in `keeping` are written when it is not empty; the names left out come back in
    // ascending order. An existing file that cannot be read is first moved aside beside it, so
    // hand-edited values are never lost; `keptAside` then receives where it went.
    // When every value would pass the cap, values equal to the script's own `defaults` are left
    // out, the longest first, until the rest fits: reading completes them from the script
    // (ScriptSchema::values), and they are not in the list returned.
    // Throws Failure when the file would pass the cap, and ModelError::refused when it cannot
    // be written; the old file is then unchanged.
    QStringList write(const QString &scriptPath, const QSet<QString> &keeping = {},
        QString *keptAside = nullptr, const ParamValues &defaults = {}) const;

    friend bool operator==(const ScriptSettings &, const ScriptSettings &) = default;
};

struct ScriptSettings::Loaded
{
    ScriptSettings settings;
    std::optional<QString> problem;
};
