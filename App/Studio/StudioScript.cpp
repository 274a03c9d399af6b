// Upkeep of the open script: the values file, the checks, editing and saving the text, the
// unsaved-text guard, and following changes made on disk.

#include "App/Studio/Studio.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScadFormat.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/TaskCancelled.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>

void Studio::setSession(const std::optional<SourceSession> &session)
{
    change(m_session, session, &Studio::sessionChanged);
}

void Studio::setSourceError(const std::optional<QString> &error)
{
    change(m_sourceError, error, &Studio::sourceErrorChanged);
}

void Studio::setSourceConflict(const std::optional<SourceConflict> &conflict)
{
    change(m_sourceConflict, conflict, &Studio::sourceConflictChanged);
}

void Studio::setFindings(const QList<ScadFinding> &findings)
{
    change(m_findings, findings, &Studio::findingsChanged);
}

void Studio::setStatus(const Status &status)
{
    change(m_status, status, &Studio::statusChanged);
}

void Studio::setLog(const QString &log)
{
    change(m_log, log, &Studio::logChanged);
}

void Studio::markStale()
{
    if (m_script && !m_status.is(Status::Case::building) && !m_loadingScript)
        setStatus(Status::stale());
}

void Studio::scheduleSettingsWrite()
{
    m_settingsTick.start();
}

void Studio::writeSettings()
{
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
        leftOut = settings.write(*m_script, QSet<QString>(names.cbegin(), names.cend()));
    } catch (const TolvanError &error) {
        setSourceError(error.message());
        return;
    }
    if (!leftOut.isEmpty()) {
        setLog(QStringLiteral("Left out of %1: %2 no longer exist in the script.")
                   .arg(QFileInfo(ScriptSettings::url(*m_script)).fileName(),
                       leftOut.join(QStringLiteral(", "))));
    }
    Q_EMIT settingsWritten();
}

void Studio::setEditingAllowed(bool allowed)
{
    if (!m_script || allowed == m_editingAllowed)
        return;
    change(m_editingAllowed, allowed, &Studio::editingAllowedChanged);
    writeSettings();
}

void Studio::scheduleCheck(const QString &text, const QString &path)
{
    m_checkTick.stop();
    m_checkSlot.cancel();
    const QList<ScadFinding> local = ScadCheck::local(text);
    setFindings(local);
    const auto program = locateOpenSCAD();
    if (!program)
        return;
    m_checkTick.disconnect();
    connect(&m_checkTick, &QTimer::timeout, this, [this, program = *program, text, path, local] {
        checkTask(m_checkSlot.begin(), program, text, path, local);
    });
    m_checkTick.start();
}

QCoro::Task<> Studio::checkTask(
    TaskSlot::Ticket ticket, QString program, QString text, QString path, QList<ScadFinding> local)
{
    QPointer<Studio> self(this);
    QList<ScadFinding> checked;
    try {
        checked = co_await OpenSCAD(program).parseCheck(
            text, path, OpenSCAD::checkTimeout, ticket.cancel);
    } catch (const TaskCancelled &) {
        co_return;
    } catch (...) {
        checked.clear();
    }
    if (!self || !m_checkSlot.isCurrent(ticket) || !m_session || m_session->buffer.text != text)
        co_return;
    m_checkSlot.finish(ticket);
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

void Studio::editSource(const QString &text)
{
    if (!m_session || m_session->buffer.text == text)
        return;
    SourceSession session = *m_session;
    session.edit(text);
    setSession(session);
    markStale();
    scheduleCheck(text, session.buffer.path);
}

void Studio::saveSource()
{
    if (!m_session)
        return;
    setSourceError(std::nullopt);
    SourceSession session = *m_session;
    const QString path = session.buffer.path;
    try {
        const QString disk = SourceFile::read(path, scriptLimit);
        if (disk != session.buffer.savedDiskText()) {
            const SourceSession::Remote remote = session.remote(disk);
            if (const auto *conflict = std::get_if<SourceConflict>(&remote.value)) {
                setSession(session);
                setSourceConflict(*conflict);
                return;
            }
            if (std::holds_alternative<SourceSession::Remote::Adopted>(remote.value)) {
                setSession(session);
                reparse(session.buffer.text);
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
    if (m_defaults->boolValue(QStringLiteral("formatOnSave")).value_or(false)) {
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
    const QFileInfo info(path);
    m_watchStamp = std::make_pair(info.lastModified(), info.size());
    reparse(session.buffer.text);
}

QCoro::Task<bool> Studio::canLeaveOpenScript(QString action)
{
    if (!m_script || !sourceDirty())
        co_return true;
    if (!m_leaveQuestion)
        co_return false;
    QPointer<Studio> self(this);
    const LeaveAnswer answer
        = co_await m_leaveQuestion(QFileInfo(*m_script).fileName(), std::move(action));
    if (!self)
        co_return false;
    switch (answer) {
    case LeaveAnswer::save:
        saveSource();
        co_return !sourceDirty() && !m_sourceConflict;
    case LeaveAnswer::discard:
        discardSourceChanges();
        co_return true;
    case LeaveAnswer::cancel:
        break;
    }
    co_return false;
}

void Studio::discardSourceChanges()
{
    if (!m_session)
        return;
    SourceSession session = *m_session;
    session.revert();
    session.stagedByAgent = false;
    setSession(session);
    setSourceError(std::nullopt);
    setSourceConflict(std::nullopt);
}

void Studio::resolveSourceConflict(SourceAnswer answer)
{
    if (!m_session)
        return;
    SourceSession session = *m_session;
    session.resolve(answer);
    setSession(session);
    setSourceConflict(std::nullopt);
    if (answer == SourceAnswer::takeTheirs)
        reparse(session.buffer.text);
    else
        markStale();
}

bool Studio::stageAgentText(const QString &text, const QString &path)
{
    if (!m_script || !m_session || !same(path, *m_script))
        return false;
    SourceSession session = *m_session;
    if (!session.stage(text)) {
        throw ModelError::refused(QStringLiteral("%1 has the user's unsaved changes in the "
                                                 "editor. Ask them to press ⌘S in the editor, "
                                                 "then try again.")
                                      .arg(QFileInfo(*m_script).fileName()));
    }
    setSession(session);
    markStale();
    return true;
}

void Studio::reparse(const QString &text)
{
    const ScriptSchema schema = ScadParser::parse(text);
    if (schema == m_schema)
        return;
    change(m_schema, schema, &Studio::schemaChanged);
    setValues(m_schema.values(m_values));
    checkIncludes();
    markStale();
}

void Studio::checkIncludes()
{
    if (!m_script) {
        change(m_missingIncludes, QStringList(), &Studio::missingIncludesChanged);
        return;
    }
    change(m_missingIncludes,
        IncludeCheck::unresolved(m_schema.includes, *m_script, libraryPaths()),
        &Studio::missingIncludesChanged);
}

void Studio::reloadFromDisk()
{
    if (!m_script)
        return;
    QString disk;
    try {
        disk = SourceFile::read(*m_script, scriptLimit);
    } catch (const SourceFile::Failure &failure) {
        setLog({});
        setStatus(Status::failed(SourceFile::message(failure, *m_script)));
        if (failure.kind() == SourceFile::Failure::Kind::missing) {
            stopWatching();
            rescan();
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
    }
}

QString Studio::source() const
{
    return m_session ? m_session->buffer.text : QString();
}

std::optional<int> Studio::failedLine() const
{
    if (!m_status.is(Status::Case::failed) || !m_script)
        return std::nullopt;
    const auto spot = OpenSCAD::errorSpot(m_log);
    if (!spot)
        return std::nullopt;
    if (spot->file && QFileInfo(*spot->file).fileName() != QFileInfo(*m_script).fileName())
        return std::nullopt;
    return spot->line;
}

QList<ScriptEntry> Studio::projectScripts() const
{
    if (!m_script)
        return {};
    const QString id = Library::projectFolder(*m_script).value_or(*m_script);
    for (const Project &project : Library::projects(m_entries)) {
        if (project.id == id)
            return project.scripts;
    }
    return {};
}

bool Studio::sourceDirty() const
{
    return m_script && m_session && m_session->isDirty();
}
