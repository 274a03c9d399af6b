/*
 * Checks the rules of ProjectGroups, which holds an ordered list of group names and a table from
 * project to group name. Names are compared without regard to letter case, and projects are looked
 * up by their identity on disk, so links lead to the same entry. The tests change a groups object
 * through its methods and read it back through names, members and group. Most paths are plain
 * strings with no files behind them; the identity test makes real folders and a link.
 */
#include "TolvanTest.h"

#include "LibraryFixture.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/ProjectGroups.h"
#include "WexaCore/Support/ModelError.h"

#include <QJsonArray>
#include <QTemporaryDir>

using LibraryFixture::refusal;

namespace {

// The name and folder are cut from the id, so /L/A gives the name A in folder /L. There are no
// dates and nothing is read from disk, which is enough for sorting projects into sections.
Project project(const QString &id)
{
    return Project {id, QFileInfo(id).fileName(), QFileInfo(id).path(),
        {{id + "/src/main.scad", true}}, {}, {}};
}

} // namespace

class ProjectGroupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "   "
                               << "A group needs a name.";
        QTest::newRow("slash")
            << "a/b"
            << "\"a/b\" cannot be a group name. Use letters, digits, spaces, dashes.";
        // The text has 51 characters and a colon, so it breaks two rules. The message about
        // characters wins, which fixes the order of the two checks.
        QTest::newRow("colon before length") << QString(50, QLatin1Char('x')) + ":"
                                             << "\"" + QString(50, QLatin1Char('x'))
                + ":\" cannot be a group name. Use letters, digits, spaces, dashes.";
        QTest::newRow("41 characters")
            << QString(41, QLatin1Char('x')) << "That name is over 40 characters. Shorten it.";
        // An empty message marks a name that is accepted. Forty characters is still allowed, and
        // the limit is passed at 41.
        QTest::newRow("40 characters") << QString(40, QLatin1Char('x')) << "";
        QTest::newRow("hash and accent") << QString::fromUtf8("#1 café") << "";
    }
    void validate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        if (message.isEmpty())
            QCOMPARE(ProjectGroups::validate(typed), typed.trimmed());
        else
            QCOMPARE(refusal([&] { ProjectGroups::validate(typed); }), message);
    }

    void createAssignAndEmptyGroups()
    {
        ProjectGroups groups;
        QCOMPARE(groups.create("  Tools "), QStringLiteral("Tools"));
        // Creating a group that exists under another letter case adds nothing and returns the
        // spelling already stored, so callers should go on with the returned name.
        QCOMPARE(groups.create("tools"), QStringLiteral("Tools"));
        QCOMPARE(groups.names(), QStringList {"Tools"});
        groups.create("Parts");
        // The assignment finds Tools despite the capitals, and the member is stored under the
        // group's own spelling.
        groups.assign("/L/Gear", QStringLiteral("TOOLS"));
        QCOMPARE(groups.group("/L/Gear"), std::optional<QString>("Tools"));
        // Moving the last member out of a group removes that group.
        groups.assign("/L/Gear", QStringLiteral("parts"));
        QCOMPARE(groups.names(), QStringList {"Parts"});
        // A name that matches no group takes the project out of its group and does not create one.
        // Parts loses its last member that way and goes too. An empty group survives only until
        // then: Parts stayed while it had never had a member.
        groups.assign("/L/Gear", QStringLiteral("nothing like it"));
        QVERIFY(!groups.group("/L/Gear"));
        QVERIFY(groups.names().isEmpty());
    }

    void renameAndRemove()
    {
        ProjectGroups groups({"Tools", "parts"}, {{"/L/A", "Tools"}, {"/L/B", "parts"}});
        // A change of letter case alone must not count as a clash with the group itself. The group
        // keeps its place in the list, and its members follow the new spelling.
        groups.rename("Tools", "tools");
        QCOMPARE(groups.names(), (QStringList {"tools", "parts"}));
        QCOMPARE(groups.group("/L/A"), std::optional<QString>("tools"));
        QCOMPARE(refusal([&] { groups.rename("tools", "Parts"); }),
            QStringLiteral("There is already a group called parts."));
        // The new name is checked before the old one is looked up, so a bad name is refused even
        // when there is no group to rename.
        QCOMPARE(refusal([&] { groups.rename("absent", "a:b"); }),
            QStringLiteral("\"a:b\" cannot be a group name. Use letters, digits, spaces, dashes."));
        const ProjectGroups before = groups;
        // With a valid new name, renaming a group that does not exist changes nothing and reports
        // nothing.
        groups.rename("absent", "Fine");
        QCOMPARE(groups, before);
        groups.remove("parts");
        QCOMPARE(groups.names(), QStringList {"tools"});
        QVERIFY(!groups.group("/L/B"));
    }

    void identityKeysThroughLinks()
    {
        QTemporaryDir temp;
        QVERIFY(LibraryFixture::make(temp.path(), {"Real/Gear/src/main.scad"}));
        QVERIFY(QFile::link(temp.filePath("Real"), temp.filePath("Link")));
        ProjectGroups groups;
        groups.create("Tools");
        // The project is assigned through the link and found through the real folder, so both
        // spellings have to end in one key.
        groups.assign(temp.filePath("Link/Gear"), QStringLiteral("Tools"));
        QCOMPARE(groups.group(temp.filePath("Real/Gear")), std::optional<QString>("Tools"));
        QCOMPARE(
            groups.members().keys(), QStringList {Library::identity(temp.filePath("Real/Gear"))});

        // A member stored by spelling is re-keyed to its identity.
        ProjectGroups stored({"Tools"}, {{temp.filePath("Link/Gear"), "Tools"}});
        // The constructor keeps the key as it was given, while the lookup asks for the identity.
        // The two differ for a path through a link, so nothing is found until canonicalise has
        // run.
        QVERIFY(stored.group(temp.filePath("Link/Gear")) == std::nullopt);
        stored.canonicalise();
        QCOMPARE(stored.group(temp.filePath("Link/Gear")), std::optional<QString>("Tools"));

        // The old path is given through the link and the new folder does not exist on disk, yet
        // the group moves to the new key and the old key is gone.
        groups.followRename(temp.filePath("Link/Gear"), temp.filePath("Real/Cog"));
        QCOMPARE(groups.group(temp.filePath("Real/Cog")), std::optional<QString>("Tools"));
        QVERIFY(!groups.group(temp.filePath("Real/Gear")));
    }

    void jsonAndSections()
    {
        const QJsonObject json {{"names", QJsonArray {"Tools", "Empty"}},
            {"members", QJsonObject {{"/L/A", "Tools"}, {"/L/B", "Missing"}, {"/L/C", "Tools"}}}};
        // Decoding keeps a member whose group is absent, here /L/B, so that writing the object out
        // again gives the same JSON. The lookup still reports no group for it.
        const std::optional<ProjectGroups> decoded = ProjectGroups::fromJson(json);
        QVERIFY(decoded);
        QCOMPARE(decoded->members().size(), 3);
        QCOMPARE(decoded->toJson(), json);
        QVERIFY(!decoded->group("/L/B"));
        const ProjectGroups built(
            {"Tools", "Empty"}, {{"/L/A", "Tools"}, {"/L/B", "Missing"}, {"/L/C", "Tools"}});
        // The constructor, unlike fromJson, drops the member of an unknown group, which leaves two
        // of the three.
        QCOMPARE(built.members().size(), 2);
        // An object without "members" is rejected as a whole instead of being read as groups with
        // no projects.
        QVERIFY(!ProjectGroups::fromJson(QJsonObject {{"names", QJsonArray {}}}));

        // The projects are passed in the order C, B, A, and the section keeps C before A. Empty
        // gets no section, and B, which has no group, appears in none.
        const auto sections
            = decoded->sections({project("/L/C"), project("/L/B"), project("/L/A")});
        QCOMPARE(sections.size(), 1);
        QCOMPARE(sections.first().first, QStringLiteral("Tools"));
        QCOMPARE(sections.first().second, (QList<Project> {project("/L/C"), project("/L/A")}));
        QVERIFY(ProjectGroups().sections({project("/L/A")}).isEmpty());

        ProjectGroups pruned = *decoded;
        // The argument lists the projects to keep. A and B lose their entries, and Empty
        // disappears as well because no member is left in it.
        pruned.prune({"/L/C"});
        QCOMPARE(pruned.names(), QStringList {"Tools"});
        QCOMPARE(pruned.members().keys(), QStringList {"/L/C"});
    }
};

TOLVAN_TEST_MAIN(ProjectGroupsTest)
#include "tst_projectgroups.moc"
