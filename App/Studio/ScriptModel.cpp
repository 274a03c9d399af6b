// The open script's text: installing and clearing it, editing and saving it, the checks, the
// includes it misses, following changes made on disk, and the source key made off the main
// thread.

#include "App/Studio/ScriptModel.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/StudioTasks.h"
#include "App/Studio/WindowHost.h"

#include "WexaCore/Builds/FileWatcher.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ScadFormat.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/SideFileSweep.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThreadPool>

// Holds one script's text and keeps what depends on it in step: parameters, findings, missing
// includes, the source key and the staleness of builds. Typed edits gather in m_unapplied as one
// pending splice, which settled() makes in the session once the whole text is needed. Saving,
// reloading and conflict answers work on a copy of the session and publish it through
// setSession(), which starts fresh checks when the text differs. Keys and versions are made off
// the main thread, and a cancelled ticket drops its result.
ScriptModel::ScriptModel(ScriptParameters &parameters, BuildsModel &builds, LibraryModel &library,
    StudioTasks &tasks, SettingsWriter &settings, QString home,
    std::function<std::optional<QString>()> locateOpenSCAD, QObject *parent)
    : QObject(parent)
    , m_parameters(parameters)
    , m_builds(builds)
    , m_library(library)
    , m_tasks(tasks)
    , m_settings(settings)
    , m_home(std::move(home))
    , m_locateOpenSCAD(std::move(locateOpenSCAD))
    , m_checks(*this, tasks, m_locateOpenSCAD)
{
    connect(&m_checks, &ScriptChecks::found, this, &ScriptModel::setFindings);
    connect(&settings.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == formatOnSaveKey)
            Q_EMIT formatOnSaveChanged();
    });
    // The values file holds the editing switch too, so a failed write shows with the text, and
    // on the stage, since the values shown are then not the ones kept.
    connect(
        &parameters, &ScriptParameters::settingsWriteFailed, this, [this](const QString &sentence) {
            setSourceError(sentence);
            changeField(this, m_valuesNotKept, std::optional<QString>(sentence),
                &ScriptModel::valuesNotKeptChanged);
        });
    // A write that succeeds clears only this mark; the sentence in the source error stays until
    // something sets that error again.
    connect(&parameters, &ScriptParameters::settingsWritten, this, [this] {
        changeField(
            this, m_valuesNotKept, std::optional<QString>(), &ScriptModel::valuesNotKeptChanged);
    });
}

ScriptModel::~ScriptModel() = default;

bool ScriptModel::formatOnSave() const
{
    return m_settings.defaults().boolValue(formatOnSaveKey).value_or(false);
}

// Emits nothing itself: formatOnSaveChanged comes from the constructor's connection to the
// defaults, whoever changes the key.
void ScriptModel::setFormatOnSave(bool on)
{
    m_settings.writeBool(formatOnSaveKey, on);
}

// Shows a script the caller has already read and parsed. The path and the session must be in place
// before refreshKey(), which makes no key without both.
void ScriptModel::install(const QString &path, const QString &text, const ScriptSchema &schema,
    const QStringList &missingIncludes, const ScriptSettings::Loaded &settings)
{
    changeField(this, m_script, std::optional<QString>(path), &ScriptModel::scriptChanged);
    setSession(SourceSession(SourceBuffer(path, text)));
    setSourceError(settings.problem);
    changeField(this, m_valuesNotKept, std::nullopt, &ScriptModel::valuesNotKeptChanged);
    setSourceConflict(std::nullopt);
    m_parameters.install(path, schema);
    changeField(this, m_missingIncludes, missingIncludes, &ScriptModel::missingIncludesChanged);
    changeField(
        this, m_editingAllowed, settings.settings.editable, &ScriptModel::editingAllowedChanged);
    watch(path);
    refreshKey();
    // Checked even when the text reads as the one shown: leaving the script stopped its checks.
    checkAfresh();
}

// Ends only the work tied to this script. The version task goes on, since its answer is about the
// program and serves the next script too.
void ScriptModel::stopScriptWork()
{
    stopWatching();
    m_checks.stop();
    m_tasks.sourceKey.cancel();
}

void ScriptModel::clear()
{
    // First, so that no late result fills a field emptied below.
    stopScriptWork();
    changeField(this, m_script, std::nullopt, &ScriptModel::scriptChanged);
    // This makes a pending splice in the old session before dropping it, so none is left over to
    // be applied where there is no session.
    setSession(std::nullopt);
    setSourceError(std::nullopt);
    setSourceConflict(std::nullopt);
    setFindings({});
    changeField(this, m_editingAllowed, false, &ScriptModel::editingAllowedChanged);
    m_parameters.clear();
    changeField(this, m_missingIncludes, QStringList(), &ScriptModel::missingIncludesChanged);
    changeField(this, m_sourceKey, std::nullopt, &ScriptModel::sourceKeyChanged);
    changeField(this, m_valuesNotKept, std::nullopt, &ScriptModel::valuesNotKeptChanged);
}

void ScriptModel::setSession(const std::optional<SourceSession> &session)
{
    // `shown` refers to m_session itself, so the texts are compared before the assignment. A first
    // session counts as no change of text, which is why install() asks for the checks itself.
    const std::optional<SourceSession> &shown = settled();
    const bool retexted = session && shown && shown->buffer.text != session->buffer.text;
    changeField(this, m_session, session, &ScriptModel::sessionChanged);
    if (retexted)
        checkAfresh();
}

void ScriptModel::setSourceError(const std::optional<QString> &error)
{
    changeField(this, m_sourceError, error, &ScriptModel::sourceErrorChanged);
}

void ScriptModel::setSourceConflict(const std::optional<SourceConflict> &conflict)
{
    changeField(this, m_sourceConflict, conflict, &ScriptModel::sourceConflictChanged);
}

void ScriptModel::setFindings(const QList<ScadFinding> &findings)
{
    changeField(this, m_findings, findings, &ScriptModel::findingsChanged);
}

// Asks the file system at each call, so it follows writes made outside.
std::optional<QDateTime> ScriptModel::scriptModified() const
{
    if (!m_script)
        return std::nullopt;
    const QFileInfo info(*m_script);
    if (!info.exists())
        return std::nullopt;
    return info.lastModified();
}

// Used by both the key and the include check, so they resolve an include against the same folders.
QStringList ScriptModel::libraryPaths() const
{
    return IncludeCheck::libraryPaths(
        QProcessEnvironment::systemEnvironment(), m_home, m_locateOpenSCAD().value_or(QString()));
}

// The key is made from the saved text, the files it includes and the program's version, so unsaved
// typing leaves it alone. Call this whenever the saved text or the version may have changed.
void ScriptModel::refreshKey()
{
    if (!m_script || !m_session) {
        m_tasks.sourceKey.cancel();
        return;
    }
    // Stays empty while the version is not yet known; versionTask() has the key made again once it
    // is.
    std::optional<QString> version;
    if (const auto program = m_locateOpenSCAD()) {
        if (const auto abilities = OpenSCAD::knownAbilities(*program))
            version = abilities->version;
    }
    // Emptied while the new key is made, so nothing is matched against the key of an earlier text.
    changeField(this, m_sourceKey, std::nullopt, &ScriptModel::sourceKeyChanged);
    keyTask(m_tasks.sourceKey.begin(), *m_script, m_session->buffer.savedDiskText(), libraryPaths(),
        version);
}

// The arguments are values because the coroutine outlives the call: references to temporaries such
// as the library list would dangle after the first suspension.
QCoro::Task<> ScriptModel::keyTask(TaskSlot::Ticket ticket, QString path, QString saved,
    QStringList libraries, std::optional<QString> version)
{
    const TaskSlot::Frame frame(ticket);
    auto making = OffThread::run([path, saved, libraries, version] {
        return SourceKey::of(saved, IncludeCheck::closure(path, saved, libraries), version);
    });
    const QString key = co_await std::move(making);
    if (ticket.isCancelled())
        co_return;
    m_tasks.sourceKey.finish(ticket);
    changeField(this, m_sourceKey, std::optional<QString>(key), &ScriptModel::sourceKeyChanged);
}

void ScriptModel::learnVersion()
{
    const auto program = m_locateOpenSCAD();
    if (!program)
        return;
    versionTask(m_tasks.version.begin(), *program);
}

QCoro::Task<> ScriptModel::versionTask(TaskSlot::Ticket ticket, QString program)
{
    const TaskSlot::Frame frame(ticket);
    // The answer is not taken from here: refreshKey() asks for the known version again once this
    // call is back.
    auto asking = OffThread::run([program] { OpenSCAD::cachedAbilities(program); });
    co_await std::move(asking);
    if (ticket.isCancelled())
        co_return;
    m_tasks.version.finish(ticket);
    // A key made before the version was known must not match one made after.
    refreshKey();
}

// The switch takes effect at once. If the write then fails it stays as set, and the failure
// arrives through settingsWriteFailed.
void ScriptModel::setEditingAllowed(bool allowed)
{
    if (!m_script || allowed == m_editingAllowed)
        return;
    changeField(this, m_editingAllowed, allowed, &ScriptModel::editingAllowedChanged);
    m_parameters.writeSettings();
}

bool ScriptModel::isOpen(const QString &script) const
{
    return m_script && Library::identity(script) == Library::identity(*m_script);
}

// The open script answers from memory, any other from its own settings.
bool ScriptModel::editable(const QString &script) const
{
    if (isOpen(script))
        return m_editingAllowed;
    return ScriptSettings::isEditable(script);
}

void ScriptModel::allowEditing(const QString &script)
{
    if (isOpen(script)) {
        setEditingAllowed(true);
        return;
    }
    // The settings are read whole and written back with one field changed, so the values kept
    // beside the switch survive.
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

// The old watcher goes before the new one starts, so a change on disk is not reported twice.
void ScriptModel::watch(const QString &path)
{
    stopWatching();
    m_watcher = std::make_unique<FileWatcher>(path, pollMs);
    connect(m_watcher.get(), &FileWatcher::changed, this, &ScriptModel::reloadFromDisk);
    m_watcher->start();
}

void ScriptModel::stopWatching()
{
    m_watcher.reset();
}

// Findings name lines of the text they were made for, so they are emptied at once instead of
// standing against a new text until the checks report. Typing goes through replaceSource(), which
// keeps them meanwhile.
void ScriptModel::checkAfresh()
{
    setFindings({});
    m_checks.schedule();
}

void ScriptModel::editSource(const QString &text)
{
    if (!m_session)
        return;
    // source() makes any pending splice first, so this length covers the text as edited and all of
    // it is replaced.
    replaceSource(0, int(source().size()), text);
}

void ScriptModel::replaceSource(int position, int removed, const QString &inserted)
{
    if (!m_session)
        return;
    const QString &text = m_session->buffer.text;
    // Positions count in the text with the pending splice already in it. Both numbers are clamped
    // to that size: with 10 characters, position 8 and 5 removed become 8 and 2, and a negative
    // position becomes 0.
    const qsizetype size = m_unapplied ? m_unapplied->sizeIn(text) : text.size();
    const qsizetype from = std::clamp(qsizetype(position), qsizetype(0), size);
    const qsizetype replaced = std::clamp(qsizetype(removed), qsizetype(0), size - from);
    // An edit that puts back what is already there ends here, without marking the build stale.
    if ((m_unapplied ? m_unapplied->slice(text, from, replaced)
                     : QStringView(text).sliced(from, replaced))
        == inserted)
        return;
    // The checks let go of the text they were given first, so the edit, once made, finds it
    // unshared and copies none of it.
    m_checks.schedule();
    // An edit that join() can take grows the pending splice, and the session's text is not
    // touched. Otherwise the pending one is made first and this edit becomes the new one; `from`
    // still fits, as it was counted with the pending splice in place.
    if (!m_unapplied || !m_unapplied->join(from, replaced, inserted)) {
        settled();
        m_unapplied = TextSplice {from, replaced, inserted};
    }
    Q_EMIT sessionChanged();
    m_builds.markStale();
}

// Const because readers need it too: it changes how the text is held, not how it reads. A pending
// splice implies a session, since replaceSource() makes none without one and setSession() settles
// before it replaces one.
std::optional<SourceSession> &ScriptModel::settled() const
{
    if (m_unapplied) {
        m_session->edit(m_unapplied->position, m_unapplied->removed, m_unapplied->inserted);
        m_unapplied.reset();
    }
    return m_session;
}

void ScriptModel::saveSource()
{
    if (!m_session)
        return;
    setSourceError(std::nullopt);
    // All that follows works on a copy, so when the write fails m_session still holds the text as
    // typed, without the formatting.
    SourceSession session = *settled();
    const QString path = session.buffer.path;
    try {
        const QString disk = SourceFile::read(path, scriptLimit);
        // The file no longer holds what was last saved. A conflict waits for the user's answer, an
        // adopted text is shown with nothing written, and any other outcome goes on to the write.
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
    // Formatted only once the write is going ahead, so the comparison with the disk is made with
    // the text as typed.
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
    // When formatting changed the text, this starts fresh checks too.
    setSession(session);
    // Our own write is not a change made outside.
    watch(path);
    // The job has its own copy of the path, so the save does not wait for it and it may end after
    // the script is closed.
    QThreadPool::globalInstance()->start([path] { SideFileSweep::sweep(path); });
    reparse(session.buffer.text);
    refreshKey();
}

void ScriptModel::discardSourceChanges()
{
    if (!m_session)
        return;
    // Reverting m_session in place would hide the change from setSession(), which compares the old
    // text with the new to decide on checks.
    SourceSession session = *settled();
    session.revert();
    setSession(session);
    setSourceError(std::nullopt);
    setSourceConflict(std::nullopt);
}

void ScriptModel::resolveSourceConflict(SourceAnswer answer)
{
    if (!m_session)
        return;
    SourceSession session = *settled();
    session.resolve(answer);
    setSession(session);
    setSourceConflict(std::nullopt);
    // The answer can change what counts as saved, and the key is made from that.
    refreshKey();
    if (answer == SourceAnswer::takeTheirs)
        reparse(session.buffer.text);
    else
        m_builds.markStale();
}

// False means the path is not the open script and nothing was done. A refusal throws and leaves
// the session's text as it was, since only the copy was staged. On success the parameters are not
// read anew here.
bool ScriptModel::stageAgentText(const QString &text, const QString &path)
{
    if (!m_session || !isOpen(path))
        return false;
    SourceSession session = *settled();
    if (!session.stage(text)) {
        throw ModelError::refused(WindowHost::unsavedChanges(*m_script));
    }
    setSession(session);
    m_builds.markStale();
    return true;
}

void ScriptModel::reparse(const QString &text)
{
    // On false the includes and the build are left alone; a caller that needs the build stale
    // regardless marks it itself, as reloadFromDisk() does.
    if (!m_parameters.adopt(ScadParser::parse(text)))
        return;
    // After adopt(), because the includes looked up are those of the schema the parameters now
    // hold.
    checkIncludes();
    m_builds.markStale();
}

void ScriptModel::checkIncludes()
{
    if (!m_script) {
        changeField(this, m_missingIncludes, QStringList(), &ScriptModel::missingIncludesChanged);
        return;
    }
    changeField(this, m_missingIncludes,
        IncludeCheck::unresolved(m_parameters.schema().includes, *m_script, libraryPaths()),
        &ScriptModel::missingIncludesChanged);
}

void ScriptModel::reloadFromDisk()
{
    if (!m_script)
        return;
    QString disk;
    try {
        disk = SourceFile::read(*m_script, scriptLimit);
    } catch (const SourceFile::Failure &failure) {
        // failedLine() reads the log whenever the status is failed, so the last build's output is
        // emptied before that status is set; otherwise its error line would be shown for this
        // failure.
        m_builds.setLog({});
        m_builds.setStatus(BuildsModel::Status::failed(SourceFile::message(failure, *m_script)));
        // A script gone from its folder is no longer followed; the library shows it missing.
        if (failure.kind() == SourceFile::Failure::Kind::missing) {
            stopWatching();
            m_library.rescan();
        }
        return;
    }
    if (!m_session)
        return;
    SourceSession session = *settled();
    // An outcome that is neither a conflict nor an adoption leaves the text, the findings and the
    // build as they are.
    const SourceSession::Remote remote = session.remote(disk);
    if (const auto *conflict = std::get_if<SourceConflict>(&remote.value)) {
        setSession(session);
        setSourceConflict(*conflict);
    } else if (std::holds_alternative<SourceSession::Remote::Adopted>(remote.value)) {
        setSession(session);
        setSourceError(std::nullopt);
        reparse(session.buffer.text);
        // The shown build and the findings were of the text replaced, whatever its parameters.
        m_builds.markStale();
        refreshKey();
        checkAfresh();
    }
}

// Takes up a write at once instead of waiting for the watcher to see it; writes to other scripts
// are ignored.
void ScriptModel::followWrite(const QString &path)
{
    if (isOpen(path))
        reloadFromDisk();
}

QString ScriptModel::source() const
{
    // Each call makes the pending splice, so asking on every key would undo the gathering done in
    // replaceSource().
    const std::optional<SourceSession> &session = settled();
    return session ? session->buffer.text : QString();
}

std::optional<int> ScriptModel::failedLine() const
{
    if (!m_builds.status().is(BuildsModel::Status::Case::failed) || !m_script)
        return std::nullopt;
    const auto spot = OpenSCAD::errorSpot(m_builds.log());
    if (!spot)
        return std::nullopt;
    // Only file names are compared, not folders: an error in parts/gear.scad gives no line while
    // main.scad is open. An error that names no file is taken to be in the open script.
    if (spot->file && QFileInfo(*spot->file).fileName() != QFileInfo(*m_script).fileName())
        return std::nullopt;
    return spot->line;
}

bool ScriptModel::sourceDirty() const
{
    if (!m_script || !m_session)
        return false;
    // Keys that changed the text's length leave it unsaved, and are not made in it for that.
    if (m_unapplied
        && m_unapplied->sizeIn(m_session->buffer.text) != m_session->buffer.saved.size())
        return true;
    // With 100 characters saved and in the session, one more typed makes 101 and has answered
    // above. Equal lengths prove nothing, as when 10 becomes 20, so the splice is made and the
    // session is asked.
    return settled()->isDirty();
}
