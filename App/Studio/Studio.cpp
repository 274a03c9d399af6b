#include "App/Studio/Studio.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Library/Samples.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QDir>
#include <QThreadPool>

namespace {

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

const QList<RGB> &Studio::builtInPalette()
{
    static const QList<RGB> palette = {{217, 43, 43}, {232, 138, 46}, {227, 197, 44}, {62, 168, 90},
        {46, 158, 176}, {59, 111, 208}, {138, 84, 200}, {242, 242, 242}};
    return palette;
}

Studio::Studio(StudioEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_defaults(m_environment.defaults)
    , m_store(m_environment.supportFolder + QStringLiteral("/runs"))
{
    Q_ASSERT(m_defaults);
    m_libraryFolder = m_environment.home + QStringLiteral("/Documents/Tolvan");

    m_settingsTick.setSingleShot(true);
    m_settingsTick.setInterval(settingsDelayMs);
    connect(&m_settingsTick, &QTimer::timeout, this, &Studio::writeSettings);
    m_checkTick.setSingleShot(true);
    m_checkTick.setInterval(checkDelayMs);
    m_watchTimer.setInterval(pollMs);
    connect(&m_watchTimer, &QTimer::timeout, this, &Studio::pollScript);

    // Read on the way, not written back.
    m_projectSort = ProjectSort::fromRawValue(
        m_defaults->stringValue(QStringLiteral("projectSort")).value_or(QString()))
                        .value_or(ProjectSort::name);
    m_webSearchEnabled = m_defaults->boolValue(QStringLiteral("webSearchEnabled")).value_or(false);
    m_previewing = m_defaults->boolValue(QStringLiteral("previewQuality")).value_or(false);

    const QStringList earlierFolders
        = m_defaults->stringListValue(QStringLiteral("folders")).value_or(QStringList());
    readSettings(earlierFolders);
    if (!m_defaults->boolValue(QStringLiteral("identityMerged")).value_or(false))
        mergeIdentities(earlierFolders);
    if (!earlierFolders.isEmpty())
        foldEarlierFolders(earlierFolders);
    installSamples();
    settleLibraryFolder();
    groupSamplesIfNeeded();
    readServiceSwitches();
    warmOpenSCADVersion();
    // What writes killed in an earlier run left in the store goes while the window starts.
    QThreadPool::globalInstance()->start([store = m_store] { store.sweep(); });
    primeEntries();
    reopenLastScript();
    track(QStringLiteral("launch"));
    sendOrClearUsage();
}

// The window model lives as long as the process; its slots cancel whatever still runs, so no
// late result reaches a destroyed object.
Studio::~Studio() = default;

void Studio::readSettings(const QStringList &)
{
    setImported(m_defaults->stringListValue(QStringLiteral("imported")).value_or(QStringList()));
    setFavourites(
        toSet(m_defaults->stringListValue(QStringLiteral("favourites")).value_or(QStringList())));
    setHidden(toSet(m_defaults->stringListValue(QStringLiteral("hidden")).value_or(QStringList())));
    setShowHidden(m_defaults->boolValue(QStringLiteral("showHidden")).value_or(false));
    setWexaLimit(m_defaults->boolValue(QStringLiteral("wexaLimit")).value_or(true));
    setMeasureUnit(
        m_defaults->stringValue(QStringLiteral("measureUnit")) == QStringLiteral("centimetres")
            ? MeasureUnit::centimetres
            : MeasureUnit::millimetres);
    if (const auto stored = m_defaults->jsonValue(QStringLiteral("projectGroups"));
        stored && stored->isObject()) {
        if (auto groups = ProjectGroups::fromJson(stored->toObject())) {
            groups->removeEmptyGroups();
            setGroups(*groups);
        }
    }
    setCollapsedGroups(toSet(
        m_defaults->stringListValue(QStringLiteral("collapsedGroups")).value_or(QStringList())));
}

void Studio::mergeIdentities(const QStringList &earlierFolders)
{
    QStringList known;
    for (const QString &folder : earlierFolders)
        known += Library::scan(folder);
    known += m_imported;
    const auto spellings = Library::spellings(known);
    m_hidden = Library::hiding(m_hidden, spellings);
    QSet<QString> favourites;
    for (const QString &path : std::as_const(m_favourites))
        favourites.insert(Library::identity(path));
    m_favourites = favourites;
    m_groups.canonicalise();
    Q_EMIT hiddenChanged();
    Q_EMIT favouritesChanged();
    Q_EMIT groupsChanged();
    writeStringList(QStringLiteral("hidden"), m_hidden.values());
    writeStringList(QStringLiteral("favourites"), m_favourites.values());
    storeGroups();
    writeBool(QStringLiteral("identityMerged"), true);
}

void Studio::foldEarlierFolders(const QStringList &earlierFolders)
{
    QStringList found;
    for (const QString &folder : earlierFolders)
        found += Library::scan(folder);
    setImported(Library::unique(found + m_imported));
    removeKey(QStringLiteral("folders"));
}

void Studio::installSamples()
{
    const QString samples = m_environment.home + QStringLiteral("/Documents/Tolvan/Samples");
    if (!m_defaults->boolValue(QStringLiteral("samplesInstalled")).value_or(false)) {
        Samples::install(samples);
        writeBool(QStringLiteral("samplesInstalled"), true);
    }
    if (!m_defaults->boolValue(QStringLiteral("samplesImported")).value_or(false)) {
        const QStringList found = Library::imports(samples);
        if (!found.isEmpty()) {
            setImported(Library::unique(m_imported + found));
            writeBool(QStringLiteral("samplesImported"), true);
        }
    }
}

void Studio::settleLibraryFolder()
{
    if (const auto stored = m_defaults->stringValue(QStringLiteral("libraryFolder")))
        setLibraryFolder(*stored);
    else if (!m_imported.isEmpty())
        setLibraryFolder(Library::project(m_imported.first()).folder);
    else
        setLibraryFolder(m_environment.home + QStringLiteral("/Documents/Tolvan"));
}

void Studio::readServiceSwitches()
{
    setShareUsage(m_defaults->boolValue(QStringLiteral("shareUsage")).value_or(true));
    // The port is settled before the switch, so a server switched on starts on the stored port
    // at once instead of first taking the default one.
    const qint64 port = m_defaults->intValue(QStringLiteral("mcpPort")).value_or(0);
    setMcpPort(port >= 1 ? port : defaultMcpPort);
    setMcpEnabled(m_defaults->boolValue(QStringLiteral("mcpEnabled")).value_or(false));
}

void Studio::warmOpenSCADVersion()
{
    const auto program = locateOpenSCAD();
    if (!program)
        return;
    QThreadPool::globalInstance()->start(
        [binary = *program] { OpenSCAD::cachedAbilities(binary); });
}

void Studio::primeEntries()
{
    const QList<ScriptEntry> entries = Library::entries({}, m_imported);
    change(m_entries, entries, &Studio::entriesChanged);
    change(m_thumbs, Library::thumbnails(entries, m_store), &Studio::thumbsChanged);
}

void Studio::reopenLastScript()
{
    const auto last = m_defaults->stringValue(QStringLiteral("lastScript"));
    if (!last)
        return;
    const QString wanted = Library::identity(*last);
    for (const ScriptEntry &entry : std::as_const(m_entries)) {
        if (entry.identity() == wanted) {
            open(entry.path);
            return;
        }
    }
}

void Studio::sendOrClearUsage()
{
    UsageRecorder *usage = m_environment.usage;
    if (!usage)
        return;
    if (m_shareUsage && usage->configured())
        usage->flush();
    else if (!m_shareUsage)
        usage->clear();
}

std::optional<QString> Studio::locateOpenSCAD() const
{
    const QString setting
        = m_defaults->stringValue(QStringLiteral("openscadPath")).value_or(QString());
    if (!setting.isEmpty())
        return OpenSCAD::locate(setting);
    if (m_environment.openscad)
        return OpenSCAD::resolve(*m_environment.openscad);
    return OpenSCAD::locate(std::nullopt);
}

bool Studio::openscadMissing() const
{
    return !locateOpenSCAD().has_value();
}

bool Studio::same(const QString &a, const QString &b)
{
    return Library::identity(a) == Library::identity(b);
}
