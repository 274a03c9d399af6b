#include "WexaCore/Agent/ProjectBrief.h"
#include "WexaCore/Agent/ToolSandbox.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/NumberText.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ProjectBrief {

namespace {

QString code(const QString &name)
{
    return QLatin1Char('`') + name + QLatin1Char('`');
}

// A degree sign or a percent sign follows its number without a space, as people write them.
QString withUnit(const QString &number, const std::optional<QString> &unit)
{
    if (!unit)
        return number;
    const bool glued = *unit == u"\u00B0" || *unit == u"%";
    return number + (glued ? QString() : QStringLiteral(" ")) + *unit;
}

QString parameterLine(const Parameter &parameter, const ParamValues &values)
{
    const ParamValue value = values.value(parameter.name, parameter.defaultValue);
    const bool numeric
        = value.kind() == ParamValue::Case::number || value.kind() == ParamValue::Case::vector;
    QString line = QStringLiteral("- ") + code(parameter.name) + QStringLiteral(" = ")
        + (numeric ? withUnit(value.display(), unit(parameter)) : value.display());
    if (!parameter.desc.isEmpty())
        line += QStringLiteral(" \u2014 ") + parameter.desc;
    if (const std::optional<QString> shown = range(parameter.kind))
        line += QStringLiteral(" (") + *shown + QLatin1Char(')');
    return line + QLatin1Char('\n');
}

// The script as saved, not the editor's text: a build reads the file, so the brief does too.
QString parameterSection(const QString &script, const ParamValues &values)
{
    QString text;
    try {
        text = SourceFile::read(script, SourceFile::limit);
    } catch (const SourceFile::Failure &) {
        return {};
    }
    const QList<Parameter> parameters = ScadParser::parse(text).parameters;
    if (parameters.isEmpty())
        return {};
    QString section = QStringLiteral("\n### Parameters, with the value on screen now\n");
    for (qsizetype i = 0; i < parameters.size() && i < parameterCap; ++i)
        section += parameterLine(parameters[i], values);
    if (parameters.size() > parameterCap)
        section += QStringLiteral("\u2026and ") + QString::number(parameters.size() - parameterCap)
            + QStringLiteral(" more; `list_models` has every one.\n");
    return section;
}

QString buildLine(const Run &run)
{
    QString line = QStringLiteral("\nLast build: ")
        + run.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(", ")
        + NumberText::fixed(run.duration, 1) + QStringLiteral(" s");
    if (run.size.size() == 3) {
        QStringList extents;
        for (const double extent : run.size)
            extents += NumberText::fixed(extent, 1);
        line += QStringLiteral(", ") + extents.join(QStringLiteral(" \u00D7 "))
            + QStringLiteral(" mm");
    }
    line
        += QStringLiteral(", ") + QString::number(run.triangleCount) + QStringLiteral(" triangles");
    if (run.preview)
        line += QStringLiteral(" (preview resolution)");
    return line + QLatin1Char('\n');
}

// Names the open script by its place in the folder, so the agent knows which file is locked.
QString lockWarning(const QString &name)
{
    return QStringLiteral("\n") + code(name)
        + QStringLiteral(" is read only: the user locked it, and the values above are theirs to "
                         "change, not the text. To change geometry, STOP and ask the user what "
                         "they want: unlock it with the lock switch on the stage, or start a new "
                         "project. Never call `create_project` or `duplicate_project` on your "
                         "own while it is locked; they refuse. `write_file` on it asks them "
                         "first.\n\n");
}

// What the brief tells of the folder: its listing, the scripts of src and the notes file.

// File-browser order, with names that differ only in case kept in one fixed order.
bool nameLess(const QString &a, const QString &b)
{
    if (Library::fileNameLess(a, b))
        return true;
    if (Library::fileNameLess(b, a))
        return false;
    return Library::plainLess(a, b);
}

// The first `cap` names joined, then how many were left out.
QString capped(const QStringList &names, int cap)
{
    QString text = names.mid(0, cap).join(QStringLiteral(", "));
    if (names.size() > cap)
        text += QStringLiteral(", and ") + QString::number(names.size() - cap)
            + QStringLiteral(" more");
    return text;
}

// Every entry of the folder except "." and ".."; nothing when it is not a readable folder.
std::optional<QFileInfoList> entries(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

QString unreadableNotes(const SourceFile::Failure &failure)
{
    if (failure.kind() == SourceFile::Failure::Kind::tooLarge)
        return QStringLiteral("(too large for Tolvan to read; open it in the editor)");
    return QStringLiteral("(not UTF-8 text that Tolvan can read; open it in the editor)");
}

// The notes as the agent sees them: the file's own text, with no byte-order mark, cut at the
// cap with a line that says where.
QString shownNotes(QString text, const QString &name)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (PerceivedText::length(text) <= notesCap)
        return text;
    return PerceivedText::left(text, notesCap) + QStringLiteral("\n\n[stopped at ")
        + QString::number(notesCap) + QStringLiteral(" characters; the rest of ") + name
        + QStringLiteral(" is not shown]");
}

} // namespace

QString folder(const QString &script)
{
    if (const std::optional<QString> project = Library::projectFolder(script))
        return *project;
    return QFileInfo(script).absolutePath();
}

std::optional<QString> listing(const QString &folder, bool scadOnly)
{
    const std::optional<QFileInfoList> found = entries(folder);
    if (!found)
        return std::nullopt;
    QStringList names;
    for (const QFileInfo &entry : *found) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (scadOnly && (entry.isDir() || !Library::hasScadExtension(name)))
            continue;
        names += entry.isDir() ? name + QLatin1Char('/') : name;
    }
    if (names.isEmpty())
        return QStringLiteral("empty");
    // The mark of a folder is not part of its name's order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const auto bare = [](const QString &name) {
            return name.endsWith(QLatin1Char('/')) ? name.chopped(1) : name;
        };
        return nameLess(bare(a), bare(b));
    });
    return capped(names, fileCap);
}

std::optional<QString> scripts(const QString &folder, const std::optional<QString> &openName)
{
    const std::optional<QFileInfoList> found = entries(folder + QStringLiteral("/src"));
    if (!found)
        return std::nullopt;
    QStringList names;
    for (const QFileInfo &entry : *found) {
        if (!entry.isDir() && Library::hasScadExtension(entry.fileName()))
            names += entry.fileName();
    }
    if (names.isEmpty())
        return std::nullopt;
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        if (Library::mainFirstLess(a, b))
            return true;
        if (Library::mainFirstLess(b, a))
            return false;
        return Library::plainLess(a, b);
    });
    for (qsizetype i = 0; i < names.size() && i < scriptCap; ++i) {
        if (openName && names[i] == *openName)
            names[i] += QStringLiteral(" (open)");
    }
    return capped(names, scriptCap);
}

std::optional<QString> notes(const QString &projectFolder)
{
    const QString root = Library::identity(projectFolder);
    for (const char *name : notesNames) {
        const QString fileName = QString::fromLatin1(name);
        const QFileInfo file(projectFolder + QLatin1Char('/') + fileName);
        if (!file.exists() && !file.isSymLink())
            continue;
        QString text;
        // A downloaded project may link its notes to any file of the user's; only what lies in
        // the project is the project's to send.
        if (!AgentTools::within(root, Library::identity(file.filePath()))) {
            text = QStringLiteral("(a link to a file outside the project folder, so Tolvan does "
                                  "not read it)");
        } else {
            try {
                text = shownNotes(SourceFile::read(file.filePath(), SourceFile::limit), fileName);
            } catch (const SourceFile::Failure &failure) {
                // A link to nothing is no notes file.
                if (failure.kind() == SourceFile::Failure::Kind::missing)
                    continue;
                text = unreadableNotes(failure);
            }
        }
        return QStringLiteral("\n### ") + fileName + QStringLiteral("\n\n") + text
            + QLatin1Char('\n');
    }
    return std::nullopt;
}

std::optional<QString> range(const ParamKind &kind)
{
    switch (kind.type()) {
    case ParamKind::Type::slider:
        return NumberText::format(kind.range().min) + QStringLiteral(" to ")
            + NumberText::format(kind.range().max);
    case ParamKind::Type::choice: {
        if (kind.options().isEmpty())
            return std::nullopt;
        QStringList shown;
        for (const ParamOption &option : kind.options())
            shown += option.value.display();
        return QStringLiteral("one of: ") + shown.join(QStringLiteral(", "));
    }
    case ParamKind::Type::toggle:
        return QStringLiteral("on or off");
    case ParamKind::Type::number:
    case ParamKind::Type::text:
    case ParamKind::Type::vector:
    case ParamKind::Type::color:
    case ParamKind::Type::font:
        break;
    }
    return std::nullopt;
}

std::optional<QString> unit(const Parameter &parameter)
{
    // A unit in brackets ("Width (mm)", "Angle [°]") or after "in" ("Height in mm"). Only units
    // of lengths, angles and shares: a word that merely looks like one is not taken.
    static const QRegularExpression stated(
        QStringLiteral("[(\\[]\\s*(mm|cm|m|\u00B5m|in|inch|inches|deg|degrees|\u00B0|%)\\s*[)\\]]"
                       "|\\bin\\s+(mm|cm|millimetres|millimeters|degrees|inches)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = stated.match(parameter.desc);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

QString of(const std::optional<QString> &script, const ParamValues &values,
    const std::optional<Run> &lastBuild, const std::optional<QString> &printer, bool paneDirty,
    bool editingAllowed)
{
    if (!script)
        return {};
    const std::optional<QString> project = Library::projectFolder(*script);
    const QString described = folder(*script);
    const QFileInfo open(*script);
    QString brief
        = QStringLiteral("## The project folder\n\nFolder: ") + described + QLatin1Char('\n');
    if (const std::optional<QString> files = listing(described, !project))
        brief += QStringLiteral("Files: ") + *files + QLatin1Char('\n');
    if (project) {
        // A flattened variant in dist shares its file name with no script of src.
        const bool inSrc = open.absolutePath() == described + QStringLiteral("/src");
        if (const std::optional<QString> list
            = scripts(described, inSrc ? std::optional(open.fileName()) : std::nullopt))
            brief += QStringLiteral("Scripts in src/: ") + *list + QLatin1Char('\n');
    }
    brief += parameterSection(*script, values);
    if (lastBuild)
        brief += buildLine(*lastBuild);
    if (printer && !printer->isEmpty())
        brief += QStringLiteral("\nPrinter: ") + *printer + QLatin1Char('\n');
    if (paneDirty)
        brief += QStringLiteral(
            "\nThe editor has unsaved text. A build reads the file on disk, not the pane.\n");
    if (!editingAllowed)
        brief += lockWarning(QDir(described).relativeFilePath(open.absoluteFilePath()));
    if (project) {
        if (const std::optional<QString> text = notes(*project))
            brief += *text;
    }
    return brief;
}

} // namespace ProjectBrief
