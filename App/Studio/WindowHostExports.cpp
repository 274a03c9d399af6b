// The host's answers that leave the window: exports of the current build, the hand-off to a
// slicer, new and copied projects, what the agent wrote, and shell commands the user allowed.

#include "App/Studio/WindowHost.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Agent/ShellCommand.h"
#include "WexaCore/Agent/ToolSandbox.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/ProjectCopy.h"
#include "WexaCore/Library/ProjectScaffold.h"
#include "WexaCore/Scripts/TextDiff.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace {

// The seconds an allowed command may run.
constexpr double commandTimeout = 120.0;

QString described(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The lines the rewrite adds and removes, at least 1: equal texts give no diff, and a diff
// refused for its length is one line that counts for nothing.
int changedLines(const QString &file, const QString &text)
{
    QFile current(file);
    const QString old
        = current.open(QIODevice::ReadOnly) ? QString::fromUtf8(current.readAll()) : QString();
    int changed = 0;
    const QStringList lines
        = TextDiff::unified(old, text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('+')) || line.startsWith(QLatin1Char('-')))
            ++changed;
    }
    return std::max(changed, 1);
}

} // namespace

QString WindowHost::exportBuild(const QString &format)
{
    const std::optional<Run> run = m_studio.builds().currentRun();
    if (!run || !m_studio.scriptModel().script())
        throw ModelError::refused(QStringLiteral("Nothing to export. Build first."));
    BuildExport &exports = m_studio.buildExport();
    QString path;
    try {
        path = exports.exportCopy(*run, format);
    } catch (const std::exception &error) {
        throw ModelError::refused(QStringLiteral("Export failed: ") + described(error));
    }
    exports.record(*run, format, path);
    m_studio.services().track(QStringLiteral("export"));
    return path;
}

AgentHost::SlicerReport WindowHost::sendToSlicer()
{
    const std::optional<Run> run = m_studio.builds().currentRun();
    if (!run || !m_studio.scriptModel().script())
        throw ModelError::refused(QStringLiteral("Nothing to send. Build first."));
    SlicerHandOff &handOff = m_studio.slicerHandOff();
    const std::optional<Slicer> slicer = handOff.sendSlicer();
    if (!slicer)
        throw ModelError::refused(QStringLiteral("No slicer is configured. Add one in Settings."));
    QString file;
    try {
        file = handOff.handOff(*run, *slicer);
    } catch (const std::exception &error) {
        throw ModelError::refused(QStringLiteral("Send failed: ") + described(error));
    }
    const std::optional<Printer> printer = m_studio.services().printers().printer();
    return {slicer->name, printer ? printer->name : QStringLiteral("no printer selected"), file};
}

QCoro::Task<QString> WindowHost::createProject(QString name, QString parent)
{
    checkProjectFolder(parent);
    const QString script = ProjectScaffold::create(name, parent);
    importProject(script);
    auto opening = m_studio.openAndWait(script);
    co_await std::move(opening);
    co_return script;
}

QCoro::Task<QString> WindowHost::duplicateProject(QString source, QString name, QString parent)
{
    checkProjectFolder(parent);
    const QString script = ProjectCopy::duplicate(source, name, parent);
    importProject(script);
    auto opening = m_studio.openAndWait(script);
    co_await std::move(opening);
    co_return script;
}

void WindowHost::checkProjectFolder(const QString &parent) const
{
    const LibraryModel &library = m_studio.library();
    QStringList roots;
    if (!library.libraryFolder().isEmpty())
        roots.append(Library::identity(library.libraryFolder()));
    for (const QString &script : library.imported())
        roots.append(Library::identity(Library::project(script).folder));
    roots.removeDuplicates();
    const QString wanted = Library::identity(parent);
    for (const QString &root : std::as_const(roots)) {
        if (AgentTools::within(root, wanted))
            return;
    }
    throw ModelError::refused(QStringLiteral("Cannot make a project in ") + parent
        + QStringLiteral(". New projects go in the library folder or a folder that holds the "
                         "library's projects: ")
        + roots.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

void WindowHost::importProject(const QString &script)
{
    // The new-model sheet keeps making projects where the user chose, not where the agent did.
    m_studio.library().include(QDir::cleanPath(QFileInfo(script).absolutePath() + "/.."));
}

QCoro::Task<> WindowHost::allowWrite(QString file, QString text, ToolCaller caller)
{
    // Only a script carries a switch, and a file not there yet holds no text to keep.
    const QFileInfo target(file);
    if (target.suffix().toLower() != QLatin1String("scad") || !target.exists()
        || m_studio.scriptModel().editable(file))
        co_return;
    auto asking = m_studio.approvals().askToEdit(file, changedLines(file, text), caller);
    const bool allowed = co_await std::move(asking);
    if (!allowed)
        throw ModelError::refused(QStringLiteral("The user kept ") + QFileInfo(file).fileName()
            + QStringLiteral(" read only, so nothing was written. Ask them to make it writable on "
                             "the stage if they want the change."));
}

void WindowHost::didWrite(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("scad"))
        m_studio.library().rescan();
}

QCoro::Task<QString> WindowHost::runCommand(QString command, QString folder, ToolCaller caller)
{
    auto asking = m_studio.approvals().askToRun(command, folder, caller);
    const bool allowed = co_await std::move(asking);
    if (!allowed)
        throw ModelError::refused(
            QStringLiteral("The user did not allow this command, so nothing ran: ") + command);
    auto running = ShellCommand::run(command, folder, commandTimeout, caller.cancel);
    const ShellCommand::Result result = co_await std::move(running);
    co_return QStringLiteral("exit ") + NumberText::format(result.status) + QLatin1Char('\n')
        + result.output;
}
