#pragma once

#include "WexaCore/Scripts/IncludedFile.h"

#include <QList>
#include <QString>

#include <optional>

struct PreviewQuality;

// What a build was made from, as 16 lower-case hexadecimal digits (the first 8 bytes of a
// SHA-256): an earlier build is reused only when its key equals the key of the current source.
namespace SourceKey {

// The key of the text's UTF-8 bytes alone.
QString of(const QString &text);

// The key of the script text, every file it reaches (included, used, imported or read as a
// surface), taken in the order of their paths so the order they were found in plays no part,
// and the version of OpenSCAD; each piece ends with a zero byte.
QString of(const QString &script, const QList<IncludedFile> &includes,
    const std::optional<QString> &openscad);

// A preview's key: the key, "-" and the quality's tag, as in "…-fn24".
QString preview(const QString &key, const PreviewQuality &quality);

} // namespace SourceKey
