// Starting the window model from the settings store, and the settings it writes back.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Library/Library.h"

#include <QJsonArray>

using StudioTest::Home;

namespace {

// A server that only records what it was asked, so the order of start-up can be seen.
class RecordingServer : public McpService
{
public:
    bool running() const override { return m_running; }
    quint16 port() const override { return m_port; }
    QCoro::Task<> start(quint16 preferredPort) override
    {
        starts.append(preferredPort);
        m_running = true;
        m_port = preferredPort;
        co_return;
    }
    void stop() override
    {
        ++stops;
        m_running = false;
    }

    QList<quint16> starts;
    int stops = 0;

private:
    bool m_running = false;
    quint16 m_port = 0;
};

} // namespace

class TestStudioStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartGivesTheDefaults();
    void secondStartReopensTheLastScript();
    void lastScriptOutsideTheListIsNotReopened();
    void settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack_data();
    void settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack();
    void storedMcpPortIsUsedForTheFirstStart();
    void earlierFolderListIsFoldedIntoTheLibraryOnce();
    void libraryActionsKeepTheListAndMarks();
    void groupsFollowTheirRules();
};

void TestStudioStart::firstStartGivesTheDefaults()
{
    Home home;
    auto studio = home.start();
    const QString samples = home.path(QStringLiteral("Documents/Tolvan/Samples"));

    QCOMPARE(studio->projectSort(), ProjectSort::name);
    QVERIFY(!studio->webSearchEnabled());
    QVERIFY(!studio->previewing());
    QVERIFY(studio->wexaLimit());
    QCOMPARE(studio->measureUnit(), MeasureUnit::millimetres);
    QVERIFY(studio->groups().names().isEmpty());
    QVERIFY(studio->shareUsage());
    QVERIFY(!studio->mcpEnabled());
    QCOMPARE(studio->mcpPort(), 8765);
    QVERIFY(!studio->script());
    QVERIFY(!studio->loadingScript());
    QCOMPARE(studio->status(), Studio::Status::idle());

    QCOMPARE(studio->imported().size(), 8);
    for (const QString &path : studio->imported())
        QVERIFY2(path.startsWith(samples + "/") && QFile::exists(path), qPrintable(path));
    QCOMPARE(studio->entries().size(), 8);
    QCOMPARE(studio->libraryFolder(), samples);

    UserDefaults &stored = home.defaults();
    QCOMPARE(stored.stringValue(QStringLiteral("libraryFolder")), samples);
    QCOMPARE(stored.boolValue(QStringLiteral("samplesInstalled")), true);
    QCOMPARE(stored.boolValue(QStringLiteral("samplesImported")), true);
    QCOMPARE(stored.boolValue(QStringLiteral("shareUsage")), true);
    QCOMPARE(stored.boolValue(QStringLiteral("mcpEnabled")), false);
    QCOMPARE(stored.intValue(QStringLiteral("mcpPort")), 8765);
    QCOMPARE(stored.stringValue(QStringLiteral("measureUnit")), QStringLiteral("millimetres"));
    QCOMPARE(stored.stringListValue(QStringLiteral("imported")), studio->imported());
    QVERIFY(!stored.contains(QStringLiteral("lastScript")));

    // The first listing that shows the samples puts them into one group, once.
    QSignalSpy listed(studio.get(), &Studio::rescanned);
    QVERIFY(listed.wait(10000));
    QCOMPARE(studio->groups().names(), QStringList {QStringLiteral("Samples")});
    QCOMPARE(studio->groupSections().size(), 1);
    QCOMPARE(studio->groupSections().first().projects.size(), 8);
    QCOMPARE(stored.boolValue(QStringLiteral("samplesGrouped")), true);
    studio->deleteGroup(QStringLiteral("Samples"));
    studio->rescan();
    QVERIFY(listed.wait(10000));
    QVERIFY(studio->groups().names().isEmpty());
}

void TestStudioStart::secondStartReopensTheLastScript()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString other = home.project(QStringLiteral("Lid"), StudioTest::boxScript(30));
    home.defaults().setStringList(QStringLiteral("imported"), {script, other});
    {
        auto first = home.start();
        QVERIFY(!first->loadingScript());
        QVERIFY(StudioTest::opened(*first, script));
        QCOMPARE(home.defaults().stringValue(QStringLiteral("lastScript")), script);
    }
    // Reached through a symbolic link and a step up, the stored path still names the script.
    const QString link = home.path(QStringLiteral("link"));
    QVERIFY(QFile::link(home.path(QStringLiteral("Documents")), link));
    home.defaults().setString(
        QStringLiteral("lastScript"), link + QStringLiteral("/Tolvan/Lid/../Box/src/main.scad"));
    auto second = home.start();
    QCOMPARE(second->loadingScript(), script);
    QVERIFY(StudioTest::settled(*second));
    QCOMPARE(second->script(), script);
    QCOMPARE(second->values().value(QStringLiteral("width")), ParamValue::number(20));
    QCOMPARE(second->source(), StudioTest::boxScript());
}

void TestStudioStart::lastScriptOutsideTheListIsNotReopened()
{
    Home home;
    home.skipSamples();
    const QString listed = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString unlisted = home.project(QStringLiteral("Loose"), StudioTest::boxScript());
    home.defaults().setStringList(QStringLiteral("imported"), {listed});
    home.defaults().setString(QStringLiteral("lastScript"), unlisted);
    auto studio = home.start();
    QVERIFY(!studio->loadingScript());
    QVERIFY(!studio->script());
}

void TestStudioStart::settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("expected");
    QTest::newRow("shareUsage") << QStringLiteral("shareUsage") << true;
    QTest::newRow("wexaLimit") << QStringLiteral("wexaLimit") << true;
    QTest::newRow("mcpEnabled") << QStringLiteral("mcpEnabled") << false;
    QTest::newRow("showHidden") << QStringLiteral("showHidden") << false;
}

void TestStudioStart::settingsOfTheWrongTypeReadAsDefaultsAndAreStoredBack()
{
    QFETCH(QString, key);
    QFETCH(bool, expected);
    Home home;
    home.skipSamples();
    home.defaults().setString(key, QStringLiteral("false"));
    home.defaults().setString(QStringLiteral("mcpPort"), QStringLiteral("9000"));
    home.defaults().setJson(QStringLiteral("imported"), QJsonValue(42));
    auto studio = home.start();
    QCOMPARE(studio->property(key.toUtf8().constData()).toBool(), expected);
    QCOMPARE(home.defaults().boolValue(key), expected);
    QCOMPARE(home.defaults().jsonValue(key)->type(), QJsonValue::Bool);
    QCOMPARE(studio->mcpPort(), 8765);
    QCOMPARE(home.defaults().intValue(QStringLiteral("mcpPort")), 8765);
    QVERIFY(studio->imported().isEmpty());
    QCOMPARE(home.defaults().stringListValue(QStringLiteral("imported")), QStringList());
}

void TestStudioStart::storedMcpPortIsUsedForTheFirstStart()
{
    Home home;
    home.skipSamples();
    home.defaults().setBool(QStringLiteral("mcpEnabled"), true);
    home.defaults().setInt(QStringLiteral("mcpPort"), 80);
    RecordingServer server;
    StudioEnvironment environment = home.environment();
    environment.mcp = &server;
    Studio studio(environment);
    // Never on the default port first: the stored one, clamped to the ports a user may bind.
    QCOMPARE(server.starts, QList<quint16> {1024});
    QCOMPARE(studio.mcpPort(), 80);

    studio.setMcpPort(70000);
    QCOMPARE(server.starts, (QList<quint16> {1024, 65535}));
    studio.setMcpPort(65535 + 1);
    QCOMPARE(server.starts.size(), 2);
    studio.setMcpEnabled(false);
    QCOMPARE(server.stops, 1);
    QVERIFY(!server.running());
}

void TestStudioStart::earlierFolderListIsFoldedIntoTheLibraryOnce()
{
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    home.defaults().setStringList(
        QStringLiteral("folders"), {home.path(QStringLiteral("Documents/Tolvan"))});
    const QString spelled = home.path(QStringLiteral("Documents/Tolvan/./Box/src/main.scad"));
    home.defaults().setStringList(QStringLiteral("favourites"), {spelled});
    auto studio = home.start();
    QCOMPARE(studio->imported(), QStringList {box});
    QVERIFY(!home.defaults().contains(QStringLiteral("folders")));
    QCOMPARE(home.defaults().boolValue(QStringLiteral("identityMerged")), true);
    QCOMPARE(studio->favourites(), QSet<QString> {Library::identity(box)});
    QCOMPARE(studio->libraryFolder(), home.path(QStringLiteral("Documents/Tolvan")));
}

void TestStudioStart::libraryActionsKeepTheListAndMarks()
{
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString lid = home.project(QStringLiteral("Lid"), StudioTest::boxScript(40));
    auto studio = home.start();
    QVERIFY(studio->imported().isEmpty());

    // A folder brings its projects and becomes the library folder; the first script opens.
    QSignalSpy settledSpy(studio.get(), &Studio::loadSettled);
    studio->add(
        {home.path(QStringLiteral("Documents/Tolvan")), home.path(QStringLiteral("notes.txt"))});
    QCOMPARE(studio->imported(), (QStringList {box, lid}));
    QCOMPARE(studio->libraryFolder(), home.path(QStringLiteral("Documents/Tolvan")));
    QVERIFY(settledSpy.count() > 0 || settledSpy.wait(10000));
    QCOMPARE(studio->script(), box);
    QSignalSpy listed(studio.get(), &Studio::rescanned);
    while (studio->entries().size() != 2)
        QVERIFY(listed.wait(10000));
    QCOMPARE(studio->visibleProjects().size(), 2);

    const Project lidProject = studio->visibleProjects().at(1);
    QCOMPARE(lidProject.name, QStringLiteral("Lid"));
    studio->toggleFavourite(lidProject);
    QCOMPARE(studio->favouriteProjects().size(), 1);
    QCOMPARE(studio->otherProjects().first().name, QStringLiteral("Box"));
    studio->hide(lidProject);
    QCOMPARE(studio->hiddenProjects(), 1);
    QCOMPARE(studio->visibleProjects().size(), 1);
    studio->setSearch(QStringLiteral("  \t"));
    QCOMPARE(studio->visibleProjects().size(), 1);

    // Remove from List forgets the rows and their marks; nothing leaves the disk.
    studio->deleteProject(lidProject);
    QCOMPARE(studio->imported(), QStringList {box});
    QVERIFY(studio->favourites().isEmpty());
    QVERIFY(studio->hidden().isEmpty());
    QVERIFY(QFile::exists(lid));

    // New Model suggests a free name, makes the project and opens its script.
    studio->startNewModel();
    QVERIFY(studio->showNewModel());
    QCOMPARE(studio->newModelName(), QStringLiteral("New Model"));
    studio->createModel();
    QVERIFY(!studio->showNewModel());
    const QString created = home.path(QStringLiteral("Documents/Tolvan/New Model/src/main.scad"));
    QVERIFY(studio->imported().contains(created));
    QVERIFY(settledSpy.wait(10000));
    QCOMPARE(studio->script(), created);
    // The next suggestion counts the listed projects, and the new one is listed by a rescan that
    // may land after the load.
    const auto listsCreated = [&] {
        const QList<ScriptEntry> entries = studio->entries();
        return std::any_of(entries.cbegin(), entries.cend(),
            [&](const ScriptEntry &entry) { return entry.path == created; });
    };
    while (!listsCreated())
        QVERIFY(listed.wait(10000));
    studio->startNewModel();
    QCOMPARE(studio->newModelName(), QStringLiteral("New Model 2"));
    studio->setNewModelName(QStringLiteral("New Model"));
    studio->createModel();
    QVERIFY(studio->newModelError().has_value());
    QVERIFY(studio->showNewModel());
}

void TestStudioStart::groupsFollowTheirRules()
{
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString lid = home.project(QStringLiteral("Lid"), StudioTest::boxScript(40));
    home.defaults().setStringList(QStringLiteral("imported"), {box, lid});
    auto studio = home.start();
    const QList<Project> projects = studio->visibleProjects();
    QCOMPARE(projects.size(), 2);

    studio->setNamingGroup(GroupNaming::forProject(projects[0].id));
    QCOMPARE(studio->createGroup(QStringLiteral("  Parts ")), QStringLiteral("Parts"));
    QVERIFY(!studio->namingGroup());
    studio->setNamingGroup(GroupNaming::forProject(projects[1].id));
    QCOMPARE(studio->createGroup(QStringLiteral("PARTS")), QStringLiteral("Parts"));
    QCOMPARE(studio->groups().names(), QStringList {QStringLiteral("Parts")});
    QCOMPARE(studio->groupSections().first().projects.size(), 2);

    studio->setNamingGroup(GroupNaming::forProject(projects[0].id));
    QVERIFY_THROWS_EXCEPTION(TolvanError, studio->createGroup(QStringLiteral("a/b")));
    QVERIFY(studio->namingGroup().has_value());

    studio->toggleCollapsed(QStringLiteral("Parts"));
    studio->renameGroup(QStringLiteral("Parts"), QStringLiteral(" Pieces "));
    QCOMPARE(studio->collapsedGroups(), QSet<QString> {QStringLiteral("Pieces")});
    QVERIFY(studio->groupSections().first().collapsed);
    const auto stored = home.defaults().jsonValue(QStringLiteral("projectGroups"));
    QVERIFY(stored && stored->isObject());
    QCOMPARE(ProjectGroups::fromJson(stored->toObject()), studio->groups());

    studio->assign(projects[0], std::nullopt);
    studio->assign(projects[1], std::nullopt);
    QVERIFY(studio->groups().names().isEmpty());
}

TOLVAN_TEST_MAIN(TestStudioStart)
#include "tst_studiostart.moc"
