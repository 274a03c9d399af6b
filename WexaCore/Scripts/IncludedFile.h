#pragma once

#include <QDebug>
#include <QString>

// One file a script reaches: through include or use, or named by a literal import() or
// surface() call.
struct IncludedFile
{
    enum class Kind { script, imported };

    // The absolute path in standard form (no "." or ".." components), not the name as written.
    QString name;
    // A script's whole text. For an imported file (a mesh, an image, a data file) the SHA-256 of
    // its bytes as lower-case hexadecimal, so a key taken over these texts changes whenever the
    // imported file changes without holding a large file in memory.
    QString text;
    Kind kind = Kind::script;

    friend bool operator==(const IncludedFile &, const IncludedFile &) = default;
};

inline QDebug operator<<(QDebug debug, const IncludedFile &file)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "IncludedFile(" << file.name
                    << (file.kind == IncludedFile::Kind::imported ? ", imported" : "") << ')';
    return debug;
}
