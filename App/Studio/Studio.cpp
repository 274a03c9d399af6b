// Start-up of the window model and what it shares with every member.

#include "App/Studio/Studio.h"

#include "WexaCore/Agent/FileTools.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Launch/FileReveal.h"
#include "WexaCore/Launch/LaunchError.h"
#include "WexaCore/Launch/XdgOpen.h"
#include "WexaCore/Library/DragFile.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"
#include "WexaCore/Usage/Analytics.h"

#include <QDateTime>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>

Studio::Studio(StudioEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_store(m_environment.supportFolder + QStringLiteral("/runs"))
    , m_telemetry({m_environment.usageEndpoint, QStringLiteral("tolvan"), Analytics::version(),
          Analytics::os(), m_environment.supportFolder + QStringLiteral("/telemetry.json"),
          m_environment.supportFolder + QStringLiteral("/install-id"), {},
          m_environment.usageSender})
    , m_settings(m_environment.defaults)
    , m_openscadInstaller(m_environment.openscadInstall)
    , m_libraryGroups(m_settings, this)
    , m_library(
          m_settings, m_tasks, m_store, m_libraryGroups, m_environment.home,
          [this] { return loadingScript(); }, [this] { return m_script.script(); }, this)
    , m_newModelForm(
          m_library, [this](const QString &path) { open(path); }, this)
    , m_script(*this)
    , m_receiver(
          m_library, m_script, m_tasks, [this](const QString &path) { open(path); },
          [this](const QString &sentence) { tell(sentence); }, this)
    , m_stage(*this)
    , m_builds(*this)
    , m_batches(*this)
    , m_history(m_builds, m_script, m_batches, m_store, this)
    , m_quickLook(m_builds, m_batches, m_store, m_tasks, this)
    , m_setImport(
          m_script, m_builds, m_library, m_store, m_tasks, [this] { return locateOpenSCAD(); },
          this)
    , m_buildDrag(m_builds, m_script, m_store, m_environment.dragFolder)
    , m_exports(*this)
    , m_services(m_settings, m_mcp, m_host, m_telemetry, m_environment.usageConfigured, this)
    , m_approvals(m_script, this)
    , m_host(*this)
    , m_chat(m_host)
    , m_projectActions(m_library, m_libraryGroups, m_script, m_chat, m_store,
          {[this](const QString &path) { open(path); }, [this] { closeScript(); },
              [this](QString action) { return canLeaveOpenScript(std::move(action)); },
              [this] { stopBuildsOfOpenScript(); },
              [this](const QString &path) { forgetLastScript(path); }},
          this)
    , m_chatFix(m_chat, m_script, m_builds)
{
    m_mcp.setVersion(Analytics::version());
    const UserDefaults &defaults = m_settings.defaults();
    connect(&defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == openscadPathKey)
            Q_EMIT openscadPathChanged();
    });
    const QStringList earlierFolders = m_library.earlierFolders();
    // Each step writes back what it read or settled; a first start settles nearly every key, and
    // the file, with the whole library in it, is written once for them all.
    std::optional<QStringList> unmerged;
    m_settings.batch([&] {
        m_library.readSettings();
        m_libraryGroups.readSettings();
        m_stage.readSettings();
        if (!m_library.identitiesMerged())
            unmerged = m_library.imported();
        if (!earlierFolders.isEmpty())
            m_library.foldEarlierFolders(earlierFolders);
        m_library.installSamples();
        m_library.settleLibraryFolder();
        m_services.readSettings();
    });
    // What writes and builds killed in an earlier run left in the store, the export folders,
    // the projects' undo folders and the temporary folder, and the files of old drags, go while
    // the window starts.
    QThreadPool::globalInstance()->start(
        [store = m_store, drags = m_environment.dragFolder, exports = m_exports.exportFolders(),
            scripts = m_library.imported()] {
            const QDateTime now = QDateTime::currentDateTime();
            store.sweep();
            ExportModel::sweep(exports, now);
            MeshBuild::sweep(now);
            QStringList projects;
            for (const QString &script : scripts) {
                if (const std::optional<QString> project = Library::projectFolder(script))
                    projects.append(*project);
            }
            projects.removeDuplicates();
            for (const QString &project : std::as_const(projects))
                AgentTools::tidyUndo(project, now);
            if (!drags.isEmpty())
                DragFile::prune(drags, now);
        });
    m_script.learnVersion();
    const std::optional<QString> last = defaults.stringValue(lastScriptKey);
    reopenTask(last.value_or(QString()), m_library.imported(), earlierFolders, unmerged);
    m_services.track(QStringLiteral("launch"));
    m_services.sendOrClearUsage();
}

Studio::~Studio()
{
    m_script.writePending();
    // The tasks are let go while events are taken; whoever listens to the models hears nothing
    // more of them, as they are about to go.
    const QSignalBlocker quiet[] {QSignalBlocker(this), QSignalBlocker(m_openscadInstaller),
        QSignalBlocker(m_library), QSignalBlocker(m_script), QSignalBlocker(m_stage),
        QSignalBlocker(m_builds), QSignalBlocker(m_batches), QSignalBlocker(m_history),
        QSignalBlocker(m_quickLook), QSignalBlocker(m_setImport), QSignalBlocker(m_exports),
        QSignalBlocker(m_services), QSignalBlocker(m_approvals), QSignalBlocker(m_chat),
        QSignalBlocker(m_libraryGroups), QSignalBlocker(m_newModelForm), QSignalBlocker(m_receiver),
        QSignalBlocker(m_projectActions)};
    m_tasks.endAll();
}

// The last script is looked for among the library's scripts by identity, and the spellings of a
// library stored before identities are made, both resolving links on disk for every script, so
// they run on the pool; the library's own listing goes on beside them.
QCoro::Task<> Studio::reopenTask(QString last, QStringList imported, QStringList earlierFolders,
    std::optional<QStringList> unmerged)
{
    struct Found
    {
        std::optional<QString> last;
        std::optional<QHash<QString, QSet<QString>>> spellings;
    };
    QPointer<Studio> self(this);
    auto finding = OffThread::run([last, imported, earlierFolders, unmerged] {
        Found found;
        if (unmerged) {
            QStringList known;
            for (const QString &folder : earlierFolders)
                known += Library::scan(folder);
            found.spellings = Library::spellings(known + *unmerged);
        }
        if (last.isEmpty())
            return found;
        const QString wanted = Library::identity(last);
        for (const QString &path : imported) {
            if (Library::identity(path) == wanted) {
                found.last = path;
                break;
            }
        }
        return found;
    });
    const Found found = co_await std::move(finding);
    if (!self)
        co_return;
    if (found.spellings)
        m_library.mergeIdentities(*found.spellings);
    // A script the user opened meanwhile is not replaced.
    if (found.last && !m_script.script() && !m_loadingScript)
        open(*found.last);
    Q_EMIT started();
}

QString Studio::openscadPath() const
{
    return m_settings.defaults().stringValue(openscadPathKey).value_or(QString());
}

void Studio::setOpenscadPath(const QString &path)
{
    m_settings.writeString(openscadPathKey, path);
}

void Studio::forgetLastScript(const QString &path)
{
    if (m_settings.defaults().stringValue(lastScriptKey) == path)
        m_settings.remove(lastScriptKey);
}

std::optional<QString> Studio::locateOpenSCAD() const
{
    return m_environment.locateOpenSCAD(openscadPath());
}

bool Studio::openscadMissing() const
{
    return !locateOpenSCAD().has_value();
}

QString Studio::openscadNotFound() const
{
    const QString custom = openscadPath();
    return OpenSCAD::notFoundMessage(custom.isEmpty() ? std::nullopt : std::optional(custom));
}

bool Studio::same(const QString &a, const QString &b)
{
    return Library::identity(a) == Library::identity(b);
}

void Studio::reveal(const QString &path)
{
    tellFailure(FileReveal::show(path));
}

void Studio::openWebPage(const QUrl &url)
{
    tellFailure(XdgOpen::open(url));
}

QCoro::Task<> Studio::tellFailure(QCoro::Task<> launching)
{
    QPointer<Studio> self(this);
    try {
        co_await std::move(launching);
    } catch (const LaunchError &error) {
        // A desktop opener that runs and then finds nothing would otherwise fail unseen.
        if (self)
            self->tell(error.message());
    }
}

void Studio::tell(const QString &sentence)
{
    if (UserPrompts *asker = prompts())
        asker->tell(sentence);
}
