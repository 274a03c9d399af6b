#pragma once

#include "WexaCore/Library/Run.h"
#include "WexaCore/Scripts/ParamKind.h"
#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/Parameter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What the agent is told at the start of every turn about what the user has open: the folder
// and its files, the project's scripts, the parameters with the values on screen, the build on
// screen, the printer, the two warnings (unsaved editor text, a locked script) and the
// project's notes for agents. One Markdown text that follows the fixed part of the system
// prompt.
//
// It reads the file system and the script on disk synchronously and changes nothing; it never
// fails: what cannot be read is left out. Any thread.
//
// A loose script (one that belongs to no project) is described by the `.scad` files beside it
// only: the folder it lies in is the user's (a desktop, a downloads folder), so its other file
// names and any notes file found there are not the project's to hand to a provider.
namespace ProjectBrief {

// Most entries of the folder that are named.
inline constexpr int fileCap = 40;
// Most scripts of `src` that are named.
inline constexpr int scriptCap = 20;
// Most parameters that are listed.
inline constexpr int parameterCap = 40;
// Most user-perceived characters of the notes file that are shown.
inline constexpr qsizetype notesCap = 6000;
// The notes files looked for in a project folder, in this order.
inline constexpr std::array<const char *, 4> notesNames
    = {"AGENTS.md", "agent.md", "AGENT.md", "CLAUDE.md"};

// The brief for the script at the absolute path `script`, the values on screen, the build on
// screen, the current printer's name, whether the editor holds unsaved text and whether the
// script may be edited. The empty text when no script is given.
QString of(const std::optional<QString> &script, const ParamValues &values,
    const std::optional<Run> &lastBuild, const std::optional<QString> &printer, bool paneDirty,
    bool editingAllowed);

// The folder the brief describes: the script's project folder, or for a loose script the
// folder that holds it.
QString folder(const QString &script);

// The entries of the folder, hidden ones left out, in file-browser order, at most fileCap of
// them with folders marked by "/", then ", and N more"; "empty" when none is left. With
// `scadOnly` only `.scad` files are named. Nothing when the folder cannot be read.
std::optional<QString> listing(const QString &folder, bool scadOnly);

// The scripts of the folder's `src`, main.scad first, at most scriptCap, the one named
// `openName` marked " (open)"; nothing when `src` cannot be read or holds no script.
std::optional<QString> scripts(const QString &folder, const std::optional<QString> &openName);

// The range a parameter's line shows: "10 to 100", "one of: 1, 2, 3", "on or off"; nothing for
// the kinds without one.
std::optional<QString> range(const ParamKind &kind);

// The unit the parameter's description states for its number: "mm" for "Wall (mm)", "in mm" or
// "[mm]"; nothing when the script states none, so no unit is guessed.
std::optional<QString> unit(const Parameter &parameter);

// The notes part: the heading with the notes file's name and its text, cut at notesCap. Only a
// regular file inside the project folder is read, within the script size limit; a notes file
// that is too large, not UTF-8 or a link out of the folder shows a line that says so instead.
// Nothing when the folder holds no notes file.
std::optional<QString> notes(const QString &projectFolder);

} // namespace ProjectBrief
