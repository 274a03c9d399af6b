// The parts of the brief that come from the folder: its listing, the scripts of src and the
// notes file.

#include "WexaCore/Agent/ProjectBrief.h"
#include "WexaCore/Agent/ToolSandbox.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ProjectBrief {

namespace {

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

} // namespace ProjectBrief
