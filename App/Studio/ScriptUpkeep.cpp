// Upkeep of the open script: the values file, the checks, editing and saving the text, and
// following changes made on disk.

#include "App/Studio/ScriptModel.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/Studio.h"
#include "App/Studio/WindowHost.h"

#include "WexaCore/Builds/FileWatcher.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScadFormat.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/SideFileSweep.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/BackgroundWork.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QFileInfo>
#include <QThreadPool>

namespace {

// Not a coroutine: GCC 12 can destroy a coroutine's local twice when a lambda inside it copies
// the local, so the work is handed to the pool from a plain function.
QCoro::Task<QList<ScadFinding>> localFindings(const QString &text)
{
    // The lambda holds its own copy of the text, so the pool never reads the caller's string,
    // which may be gone or changed by then. QString shares its data, so the copy is cheap until
    // one side is modified.
    return BackgroundWork::run([text] { return ScadCheck::local(text); });
}

} // namespace

void ScriptModel::scheduleSettingsWrite()
{
    // Starting the timer again restarts its pause, so the write waits for the last change of a
    // burst.
    m_settingsTick.start();
}

void ScriptModel::writeSettings()
{
    // A direct call, such as the one from setEditingAllowed(), covers a waiting write too, as both
    // the switch and the values are written here.
    m_settingsTick.stop();
    if (!m_script)
        return;
    ScriptSettings settings;
    settings.editable = m_editingAllowed;
    settings.values = m_values;
    const ParamValues defaults = m_schema.defaults();
    const QStringList names = defaults.keys();
    QStringList leftOut;
    try {
        leftOut = settings.write(
            *m_script, QSet<QString>(names.cbegin(), names.cend()), nullptr, defaults);
    } catch (const TolvanError &error) {
        setSourceError(error.message());
        return;
    }
    // Names left out do not make the write fail: they are reported in the build log, and
    // settingsWritten is still emitted.
    if (!leftOut.isEmpty()) {
        m_studio.builds().setLog(QStringLiteral("Left out of %1: %2 no longer exist in the script.")
                                     .arg(QFileInfo(ScriptSettings::url(*m_script)).fileName(),
                                         leftOut.join(QStringLiteral(", "))));
    }
    Q_EMIT settingsWritten();
}

void ScriptModel::setEditingAllowed(bool allowed)
{
    if (!m_script || allowed == m_editingAllowed)
        return;
    changeField(this, m_editingAllowed, allowed, &ScriptModel::editingAllowedChanged);
    // The switch is written at once, without the pause that values get, and after the field has
    // changed, because writeSettings() reads it from there. If the write fails, the switch keeps
    // its new state in memory and the source error tells why.
    writeSettings();
}

bool ScriptModel::editable(const QString &script) const
{
    // For the open script the field decides rather than the file, which can lag behind it after a
    // failed write.
    if (m_script && Studio::same(script, *m_script))
        return m_editingAllowed;
    return ScriptSettings::read(script).settings.editable;
}

void ScriptModel::allowEditing(const QString &script)
{
    if (m_script && Studio::same(script, *m_script)) {
        setEditingAllowed(true);
        return;
    }
    // The whole file is read first and written back with only the switch changed, so the values in
    // it are carried over.
    ScriptSettings settings = ScriptSettings::read(script).settings;
    if (settings.editable)
        return;
    settings.editable = true;
    try {
        settings.write(script);
    } catch (const TolvanError &error) {
        setSourceError(error.message());
    }
}

void ScriptModel::watch(const QString &path)
{
    // The former watcher goes first, so one file at most is followed. The new one is connected
    // before it starts, so its first report is not lost.
    stopWatching();
    m_watcher = std::make_unique<FileWatcher>(path, pollMs);
    connect(m_watcher.get(), &FileWatcher::changed, this, &ScriptModel::reloadFromDisk);
    m_watcher->start();
}

void ScriptModel::stopWatching()
{
    m_watcher.reset();
}

// Begins the chain of checks again. The local check starts after a pause without edits, and its
// result schedules the slower parse check by OpenSCAD. A parse check that is waiting or running is
// for an older text, so it is dropped; a running local check is left to notice the change itself.
void ScriptModel::scheduleCheck()
{
    m_checkTick.stop();
    // The waiting parse check holds the text it is for; a new check is scheduled with its own.
    m_checkTick.disconnect();
    m_studio.tasks().check.cancel();
    m_localCheckTick.start();
}

void ScriptModel::checkAfresh()
{
    setFindings({});
    scheduleCheck();
}

void ScriptModel::startLocalCheck()
{
    // One local check at a time: edits made while it runs are checked again, with the latest
    // text, once it is back.
    if (!m_studio.tasks().localCheck.isRunning())
        localCheckTask(m_studio.tasks().localCheck.begin());
}

QCoro::Task<> ScriptModel::localCheckTask(TaskSlot::Ticket ticket)
{
    const TaskSlot::Frame frame(ticket);
    // Each turn checks the text as it is then. The loop ends with findings for the current text,
    // with the script closed, or with a newer check waiting on its timer.
    while (m_session) {
        // These copies are kept across the wait, during which the session can be edited, replaced
        // or emptied. The text is compared afterwards to tell whether the result still applies.
        const QString text = m_session->buffer.text;
        const QString path = m_session->buffer.path;
        // Off the main thread, so a keystroke in a long script never waits for the check.
        auto checking = localFindings(text);
        const QList<ScadFinding> local = co_await std::move(checking);
        if (ticket.isCancelled())
            co_return;
        if (!m_session || m_session->buffer.text != text) {
            // While typing goes on, the text is checked at its next pause: a check shares the
            // text it reads, and a key pressed during one copies the whole text to change it.
            if (m_localCheckTick.isActive())
                break;
            // The pause of the newer edit is already over and startLocalCheck() did nothing
            // because this task was running, so the new text has to be checked here.
            continue;
        }
        m_studio.tasks().localCheck.finish(ticket);
        // The local findings are shown without waiting for OpenSCAD; checkTask() later replaces
        // them with the merged list.
        setFindings(local);
        scheduleParseCheck(text, path, local);
        co_return;
    }
    m_studio.tasks().localCheck.finish(ticket);
}

void ScriptModel::scheduleParseCheck(
    const QString &text, const QString &path, const QList<ScadFinding> &local)
{
    const auto program = m_studio.locateOpenSCAD();
    // Without an OpenSCAD to ask, the local findings stand as the final ones.
    if (!program)
        return;
    // Connections add up: without this, an earlier one would fire as well and start a check of its
    // older text.
    m_checkTick.disconnect();
    connect(&m_checkTick, &QTimer::timeout, this, [this, program = *program, text, path, local] {
        checkTask(m_studio.tasks().check.begin(), program, text, path, local);
    });
    m_checkTick.start();
}

// The parameters are taken by value because a coroutine keeps them in its own frame; references
// could dangle once the caller has returned and the check is still awaited.
QCoro::Task<> ScriptModel::checkTask(
    TaskSlot::Ticket ticket, QString program, QString text, QString path, QList<ScadFinding> local)
{
    const TaskSlot::Frame frame(ticket);
    QList<ScadFinding> checked;
    try {
        auto checking
            = OpenSCAD(program).parseCheck(text, path, OpenSCAD::checkTimeout, ticket.cancel);
        checked = co_await std::move(checking);
    } catch (const TaskCancelled &) {
        co_return;
    } catch (...) {
        // A check that could not be carried out counts as one that found nothing, so all the local
        // findings are kept below.
        checked.clear();
    }
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().check.finish(ticket);
    // A result for text that changed meanwhile is dropped; the check of the new text follows.
    if (!m_session || m_session->buffer.text != text)
        co_return;
    QList<ScadFinding> findings = checked;
    for (const ScadFinding &finding : std::as_const(local)) {
        const bool shadowed = std::any_of(
            checked.cbegin(), checked.cend(), [&](const ScadFinding &other) {
                return other.severity == ScadFinding::Severity::error && other.line == finding.line;
            });
        if (!shadowed)
            findings.append(finding);
    }
    setFindings(findings);
}

void ScriptModel::editSource(const QString &text)
{
    // The same text again is no edit: the build stays current and no check starts.
    if (!m_session || m_session->buffer.text == text)
        return;
    SourceSession session = *m_session;
    session.edit(text);
    setSession(session);
    m_studio.builds().markStale();
    scheduleCheck();
}

void ScriptModel::replaceSource(int position, int removed, const QString &inserted)
{
    if (!m_session)
        return;
    const QString &text = m_session->buffer.text;
    // The range is brought inside the text, the start first and then the length by what is left
    // after it. In a text of 10 characters, position 8 with 5 removed becomes 8 and 2; position 12
    // becomes 10 with nothing to remove.
    const qsizetype from = std::clamp(qsizetype(position), qsizetype(0), text.size());
    const qsizetype replaced = std::clamp(qsizetype(removed), qsizetype(0), text.size() - from);
    // Compares through a view, so only the replaced stretch is looked at and nothing is copied.
    if (QStringView(text).sliced(from, replaced) == inserted)
        return;
    // The checks let go of the text they were given first, so the edit below finds it unshared
    // and copies none of it.
    scheduleCheck();
    m_session->edit(from, replaced, inserted);
    // The signal is emitted directly because the session was changed in place; setSession() would
    // need a second session holding the text.
    Q_EMIT sessionChanged();
    m_studio.builds().markStale();
}

// Works on a copy of the session and hands it over only once the outcome is known, so a failed
// save leaves the editor's text as it was, without the re-indent. The disk is read first: a
// conflict or an adopted disk text ends the call before anything is written.
void ScriptModel::saveSource()
{
    if (!m_session)
        return;
    setSourceError(std::nullopt);
    SourceSession session = *m_session;
    const QString path = session.buffer.path;
    try {
        const QString disk = SourceFile::read(path, scriptLimit);
        // The disk is compared with what was last saved, not with the edited text, so a difference
        // means that someone else has written the file.
        if (disk != session.buffer.savedDiskText()) {
            const SourceSession::Remote remote = session.remote(disk);
            if (const auto *conflict = std::get_if<SourceConflict>(&remote.value)) {
                setSession(session);
                setSourceConflict(*conflict);
                return;
            }
            // The session has taken the disk's text, so there is nothing to write; the schema and
            // source key have to follow that text instead.
            if (std::holds_alternative<SourceSession::Remote::Adopted>(remote.value)) {
                setSession(session);
                reparse(session.buffer.text);
                refreshKey();
                return;
            }
        }
    } catch (const SourceFile::Failure &failure) {
        // A file that is gone is simply written anew; one that is there but cannot be read
        // back holds text the editor never showed, so it is not replaced.
        if (failure.kind() != SourceFile::Failure::Kind::missing) {
            setSourceError(
                SourceBuffer::message(SourceBuffer::Failure::diskUnreadable(failure, path), path));
            return;
        }
    }
    // Formatting comes after the comparison with the disk and before the write, so the file gets
    // the same text that the editor shows afterwards.
    if (formatOnSave()) {
        const QString formatted = ScadFormat::format(session.buffer.text);
        if (formatted != session.buffer.text) {
            session.buffer.text = formatted;
            session.stagedByAgent = false;
        }
    }
    try {
        session.save(scriptLimit);
    } catch (const SourceBuffer::Failure &failure) {
        setSourceError(SourceBuffer::message(failure, path));
        return;
    } catch (...) {
        setSourceError(QStringLiteral("Cannot save %1. Check its permissions or that its folder "
                                      "still exists.")
                           .arg(QFileInfo(path).fileName()));
        return;
    }
    session.stagedByAgent = false;
    setSession(session);
    // Our own write is not a change made outside.
    watch(path);
    // Runs on the pool with its own copy of the path, so saving does not wait for the sweep and
    // the task does not depend on this object.
    QThreadPool::globalInstance()->start([path] { SideFileSweep::sweep(path); });
    // Edits do not reparse the text, so the parameters catch up with it here, at the save.
    reparse(session.buffer.text);
    refreshKey();
}

void ScriptModel::discardSourceChanges()
{
    if (!m_session)
        return;
    SourceSession session = *m_session;
    session.revert();
    setSession(session);
    setSourceError(std::nullopt);
    setSourceConflict(std::nullopt);
    // The findings shown were made for the discarded edits, so they are emptied before the
    // reverted text is checked.
    checkAfresh();
}

void ScriptModel::resolveSourceConflict(SourceAnswer answer)
{
    if (!m_session)
        return;
    SourceSession session = *m_session;
    session.resolve(answer);
    setSession(session);
    setSourceConflict(std::nullopt);
    refreshKey();
    // Taking the disk's text can change the parameters, so it is parsed. Any other answer leaves
    // the schema alone and only makes the shown build stale.
    if (answer == SourceAnswer::takeTheirs)
        reparse(session.buffer.text);
    else
        m_studio.builds().markStale();
}

bool ScriptModel::stageAgentText(const QString &text, const QString &path)
{
    if (!m_script || !m_session || !Studio::same(path, *m_script))
        return false;
    SourceSession session = *m_session;
    // The text is staged on a copy, so a refusal leaves the session in the editor untouched.
    if (!session.stage(text)) {
        throw ModelError::refused(WindowHost::unsavedChanges(*m_script));
    }
    setSession(session);
    m_studio.builds().markStale();
    return true;
}

void ScriptModel::reparse(const QString &text)
{
    const ScriptSchema schema = ScadParser::parse(text);
    // An edit that leaves the schema equal, say one inside a module body, ends here: values and
    // missing includes stay and the build is not marked stale from here.
    if (schema == m_schema)
        return;
    changeField(this, m_schema, schema, &ScriptModel::schemaChanged);
    // The order matters: the values are fitted to the new m_schema, and checkIncludes() reads its
    // includes, so both need the field already changed.
    setValues(m_schema.values(m_values));
    checkIncludes();
    m_studio.builds().markStale();
}

void ScriptModel::checkIncludes()
{
    if (!m_script) {
        changeField(this, m_missingIncludes, QStringList(), &ScriptModel::missingIncludesChanged);
        return;
    }
    changeField(this, m_missingIncludes,
        IncludeCheck::unresolved(m_schema.includes, *m_script, libraryPaths()),
        &ScriptModel::missingIncludesChanged);
}

// Called on each change the watcher reports. The session compares the disk's text with its own and
// decides: a conflict is shown while the edits stay, an adopted text brings its parameters and
// source key along, and with any other outcome nothing changes.
void ScriptModel::reloadFromDisk()
{
    if (!m_script)
        return;
    QString disk;
    try {
        disk = SourceFile::read(*m_script, scriptLimit);
    } catch (const SourceFile::Failure &failure) {
        BuildsModel &builds = m_studio.builds();
        // The old log is emptied because failedLine() reads it: an error from an earlier build
        // would otherwise point at a line for this failure.
        builds.setLog({});
        builds.setStatus(BuildsModel::Status::failed(SourceFile::message(failure, *m_script)));
        // A script gone from its folder is no longer followed; the library shows it missing.
        if (failure.kind() == SourceFile::Failure::Kind::missing) {
            stopWatching();
            m_studio.library().rescan();
        }
        return;
    }
    if (!m_session)
        return;
    SourceSession session = *m_session;
    const SourceSession::Remote remote = session.remote(disk);
    if (const auto *conflict = std::get_if<SourceConflict>(&remote.value)) {
        setSession(session);
        setSourceConflict(*conflict);
    } else if (std::holds_alternative<SourceSession::Remote::Adopted>(remote.value)) {
        setSession(session);
        setSourceError(std::nullopt);
        reparse(session.buffer.text);
        refreshKey();
    }
}

QString ScriptModel::source() const
{
    // An empty string stands both for no session and for an empty script; callers that must tell
    // them apart look at the session.
    return m_session ? m_session->buffer.text : QString();
}

std::optional<int> ScriptModel::failedLine() const
{
    const BuildsModel &builds = m_studio.builds();
    // The log alone is not enough, as it may hold text from a build that did not fail.
    if (!builds.status().is(BuildsModel::Status::Case::failed) || !m_script)
        return std::nullopt;
    const auto spot = OpenSCAD::errorSpot(builds.log());
    if (!spot)
        return std::nullopt;
    // Only file names are compared, so a path and a bare name can match. An error in gear.scad
    // gives no line while box.scad is open; an error that names no file is taken as the open
    // script's.
    if (spot->file && QFileInfo(*spot->file).fileName() != QFileInfo(*m_script).fileName())
        return std::nullopt;
    return spot->line;
}

bool ScriptModel::sourceDirty() const
{
    return m_script && m_session && m_session->isDirty();
}
