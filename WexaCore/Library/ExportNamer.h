#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Support/AtomicFile.h"

#include <QString>

class QDateTime;
class QTimeZone;
struct ScriptSchema;

// Names a person reads and a file system accepts: a script's display name, the file-name form of
// any text, and the stem of an exported file. Pure functions, safe on any thread.
namespace ExportNamer {

// Longest stem the namer gives, in bytes: room is left for "-" and a counter of up to four
// digits, a point and an extension of three letters, so the whole file name is one that
// AtomicFile can write, its temporary file's name beside it within the 255 bytes of a name too.
inline constexpr qsizetype maxStemLength = AtomicFile::longestName - 9;

// The file's last component without its last extension; "main" is replaced by the name of its
// folder, or of the folder above when that folder is "src" (".../Gear/src/main.scad" is "Gear").
QString displayName(const QString &scriptPath);

// Every user-perceived character that is not an ASCII letter, digit, ".", "_" or "+" becomes "-";
// runs of dashes become one and dashes at both ends go. The result may be empty.
QString sanitise(const QString &text);

// A stem safe as the start of a file name: leading points are dropped, so the file is never
// hidden, and the text is cut to at most `limit` bytes of UTF-8, between user-perceived
// characters. Expects text that sanitise() produced, whose bytes are its characters.
QString fileSafe(const QString &stem, qsizetype limit = maxStemLength);

// The stem of an exported file: display name, up to four changed parameters as "name-value"
// (further ones counted as "+N"), and the date as "yyyyMMdd-HHmm" in `timeZone`, each part
// sanitised and joined by "_". Never hidden, and cut to maxStemLength without losing the date.
QString name(const QString &scriptPath, const ScriptSchema &schema, const ParamValues &values,
    const QDateTime &date, const QTimeZone &timeZone);

} // namespace ExportNamer
