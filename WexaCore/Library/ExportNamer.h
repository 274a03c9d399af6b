#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QString>

class QDateTime;
class QTimeZone;
struct ScriptSchema;

// Names a person reads and a file system accepts: a script's display name, the file-name form of
// any text, and the stem of an exported file. Pure functions, safe on any thread.
namespace ExportNamer {

// Longest stem the namer gives, in bytes (its characters are ASCII): room is left for a point,
// an extension and a counter, so a whole file name stays below the 255-byte limit of Linux file
// systems.
inline constexpr qsizetype maxStemLength = 240;

// The file's last component without its last extension; "main" is replaced by the name of its
// folder, or of the folder above when that folder is "src" (".../Gear/src/main.scad" is "Gear").
QString displayName(const QString &scriptPath);

// Every user-perceived character that is not an ASCII letter, digit, ".", "_" or "+" becomes "-";
// runs of dashes become one and dashes at both ends go. The result may be empty.
QString sanitise(const QString &text);

// A stem safe as the start of a file name: leading points are dropped, so the file is never
// hidden, and the text is cut to `limit` bytes. Expects text that sanitise() produced.
QString fileSafe(const QString &stem, qsizetype limit = maxStemLength);

// The stem of an exported file: display name, up to four changed parameters as "name-value"
// (further ones counted as "+N"), and the date as "yyyyMMdd-HHmm" in `timeZone`, each part
// sanitised and joined by "_". Never hidden, and cut to maxStemLength without losing the date.
QString name(const QString &scriptPath, const ScriptSchema &schema, const ParamValues &values,
    const QDateTime &date, const QTimeZone &timeZone);

} // namespace ExportNamer
