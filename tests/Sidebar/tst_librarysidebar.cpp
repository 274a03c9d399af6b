/*
 * Checks what the library sidebar lists and what its clicks, menus, search field and buttons do to
 * the window model. Each test writes a library, starts the model and lays a joined sidebar over
 * it; the rows are then turned into short strings and compared as one list, which covers sections,
 * order and counts at once. Changes in the model may reach the rows later, so tests wait for the
 * expected rows before they look up an index or a position. Menus are built on request and read by
 * their shown texts, and the test that asks for one owns it.
 */
#include "SidebarTest.h"

#include "App/Sidebar/EmptyState.h"
#include "App/Sidebar/GroupNameSheet.h"
#include "App/Sidebar/LibrarySheets.h"
#include "App/Sidebar/LibrarySidebar.h"
#include "App/Sidebar/ProjectRow.h"
#include "App/Sidebar/RenameSheet.h"
#include "App/Sidebar/SidebarFooter.h"
#include "App/Sidebar/SidebarItems.h"
#include "App/Theme/PlainText.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {

// The rows as text: "H:" a heading, "G:" a group header with its count, "P:" a project.
QStringList rowTexts(const SidebarItems &items)
{
    QStringList texts;
    for (int i = 0; i < items.rowCount(); ++i) {
        const SidebarRow &row = items.row(i);
        // There is no default label, so a compiler can warn when a new kind of row is added and
        // not handled here. A group Parts with two members becomes "G:Parts 2".
        switch (row.kind) {
        case SidebarRow::Kind::heading:
            texts.append(QStringLiteral("H:") + row.title);
            break;
        case SidebarRow::Kind::group:
            texts.append(QStringLiteral("G:%1 %2").arg(row.title).arg(row.count));
            break;
        case SidebarRow::Kind::project:
            texts.append(QStringLiteral("P:") + row.project.name);
            break;
        }
    }
    return texts;
}

// Gives the first row of that kind with that name, or -1, which is why waiting tests compare with
// >= 0. The kind is part of the question because a group and a project may share a name.
int rowOf(const SidebarItems &items, const QString &name, SidebarRow::Kind kind)
{
    for (int i = 0; i < items.rowCount(); ++i) {
        const SidebarRow &row = items.row(i);
        // A project row is known by its project's name, a heading or group row by its title.
        if (row.kind == kind
            && (kind == SidebarRow::Kind::project ? row.project.name : row.title) == name)
            return i;
    }
    return -1;
}

// Returns a copy of the first match. A name that is not listed gives a default-made Project and no
// failure here, so tests ask for names they have set up.
Project projectNamed(const LibraryModel &library, const QString &name)
{
    const QList<Project> projects = library.visibleProjects();
    for (const Project &project : projects) {
        if (project.name == name)
            return project;
    }
    return {};
}

// The action of a menu reached along the path of shown texts (mnemonics as a user sees them).
QAction *actionAt(QMenu *menu, const QStringList &path)
{
    // Goes one menu deeper per text. For {"Group", "New Group…"} the first pass finds Group and
    // steps into its submenu, the second returns the entry. An action without a submenu before the
    // end of the path makes "current" null and ends the loop, so the result is null; an empty path
    // gives null too.
    QMenu *current = menu;
    for (qsizetype i = 0; i < path.size() && current; ++i) {
        QAction *found = nullptr;
        for (QAction *action : current->actions()) {
            // iconText() is the action's text without its mnemonic mark, which is what a user
            // reads. The search does not stop at a match, so of two equal texts the last one
            // counts.
            if (!action->isSeparator() && action->iconText() == path[i])
                found = action;
        }
        if (!found || i == path.size() - 1)
            return found;
        current = found->menu();
    }
    return nullptr;
}

QStringList shownTexts(QMenu *menu)
{
    QStringList texts;
    // Separators become "-", so a comparison also covers where the menu is divided.
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->iconText());
    return texts;
}

// Files the named projects into groups: "Group=Project".
void fileIntoGroups(Studio &studio, const QStringList &memberships)
{
    // "Parts=Beta" splits into the group Parts and the project Beta. The project has to be named
    // before createGroup(), which files whichever project was named last. A group given twice is
    // joined, not refused: "Parts=Beta" and "Parts=Alpha" end up as one group of two.
    for (const QString &membership : memberships) {
        const QStringList parts = membership.split(QLatin1Char('='));
        studio.libraryGroups().setNamingGroup(
            GroupNaming::forProject(projectNamed(studio.library(), parts[1]).id));
        studio.libraryGroups().createGroup(parts[0]);
    }
}

} // namespace

// Slots ending in _data hold the tables; the test of the same name runs once per row with a
// library and sidebar of its own. Tests that read isVisible() or send clicks into the list show
// the sidebar first, as a child of an unshown window is never visible.
class TestLibrarySidebar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsSections_data();
    void listsSections();
    void countsTheWholeLibrary_data();
    void countsTheWholeLibrary();
    void aSearchSaysWhatItFound_data();
    void aSearchSaysWhatItFound();
    void emptyLibraryShowsThePlaceholder();
    void folderChoosersSayWhatTheyDo_data();
    void folderChoosersSayWhatTheyDo();
    void rowsSayWhatTheirProjectIs();
    void clicksOpenFoldAndFavourite();
    void contextMenuChangesTheLibrary_data();
    void contextMenuChangesTheLibrary();
    void contextMenuOpensTheSheets();
    void userTextIsShownAsTyped();
    void sortMenuFollowsTheOrder();
    void screenshot();
};

// The rows use four projects. Favourites come first, then the groups, then whatever is left. The
// last heading is "Others" when there is a Favourites section and "Projects" when there is none,
// even if groups stand above it.
void TestLibrarySidebar::listsSections_data()
{
    QTest::addColumn<QStringList>("favourites");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("collapsed");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("no marks: one section called Projects")
        << none << none << none << none << false << QString()
        << QStringList {"H:Projects", "P:Alpha", "P:Beta", "P:Delta", "P:Gamma"};
    QTest::newRow("a favourite: Favourites, then Others")
        << QStringList {"Gamma"} << none << none << none << false << QString()
        << QStringList {"H:Favourites", "P:Gamma", "H:Others", "P:Alpha", "P:Beta", "P:Delta"};
    // Beta is filed before Alpha, yet Alpha is listed first: within a group the order is by name,
    // not by when a project joined.
    QTest::newRow("a group between favourites and the rest")
        << QStringList {"Delta"} << QStringList {"Parts=Beta", "Parts=Alpha"} << none << none
        << false << QString()
        << QStringList {
               "H:Favourites", "P:Delta", "G:Parts 2", "P:Alpha", "P:Beta", "H:Others", "P:Gamma"};
    // The header still counts the member it hides, so the user can tell that the group is not
    // empty.
    QTest::newRow("a collapsed group shows its header alone")
        << none << QStringList {"Parts=Beta"} << QStringList {"Parts"} << none << false << QString()
        << QStringList {"G:Parts 1", "H:Projects", "P:Alpha", "P:Delta", "P:Gamma"};
    // A favourite is listed once, under Favourites. That leaves Parts with nothing to show, and a
    // group with nothing to show gets no header, though Beta is still its member.
    QTest::newRow("a group of favourites only has no section")
        << QStringList {"Beta"} << QStringList {"Parts=Beta"} << none << none << false << QString()
        << QStringList {"H:Favourites", "P:Beta", "H:Others", "P:Alpha", "P:Delta", "P:Gamma"};
    QTest::newRow("a group of hidden projects has no section under Visible")
        << none << QStringList {"Parts=Beta"} << none << QStringList {"Beta"} << false << QString()
        << QStringList {"H:Projects", "P:Alpha", "P:Delta", "P:Gamma"};
    // Same marks as the row before, with All switched on: hiding did not take Beta out of its
    // group.
    QTest::newRow("under All the hidden project is listed in its group")
        << none << QStringList {"Parts=Beta"} << none << QStringList {"Beta"} << true << QString()
        << QStringList {"G:Parts 1", "P:Beta", "H:Projects", "P:Alpha", "P:Delta", "P:Gamma"};
    // "gam" finds Gamma, so letter case does not count. Beta does not match, and its group's
    // header goes with it.
    QTest::newRow("a search leaves out the groups it empties")
        << none << QStringList {"Parts=Beta"} << none << none << false << QStringLiteral("gam")
        << QStringList {"H:Projects", "P:Gamma"};
    QTest::newRow("a search ignores the spaces around it")
        << none << QStringList {"Parts=Beta"} << none << none << false << QStringLiteral("  beta ")
        << QStringList {"G:Parts 1", "P:Beta"};
    // A blank search lifts no other filter: Alpha is hidden and stays out.
    QTest::newRow("a search of spaces shows everything")
        << none << none << none << QStringList {"Alpha"} << false << QStringLiteral("   ")
        << QStringList {"H:Projects", "P:Beta", "P:Delta", "P:Gamma"};
    // No project name contains a slash, so this can match by path alone.
    QTest::newRow("a search for a folder finds the projects under it")
        << none << none << none << none << false << QStringLiteral("Delta/src")
        << QStringList {"H:Projects", "P:Delta"};
    QTest::newRow("a search that matches nothing leaves the list empty")
        << none << QStringList {"Parts=Beta"} << none << none << false << QStringLiteral("zzz")
        << QStringList {};
}

// Applies the marks to a model that already has a sidebar, so the rows have to follow each change
// and are not just built once at the start.
void TestLibrarySidebar::listsSections()
{
    QFETCH(QStringList, favourites);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, collapsed);
    QFETCH(QStringList, hidden);
    QFETCH(bool, showAll);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);

    SidebarTest::Library setup;
    QStringList scripts;
    // Delta is imported last but expected before Gamma, so a list left in import order would fail.
    for (const char *name : {"Alpha", "Beta", "Gamma", "Delta"})
        scripts.append(setup.project(QString::fromLatin1(name)));
    Studio &studio = setup.start(scripts);
    LibraryModel &library = studio.library();
    SidebarTest::JoinedSidebar sidebar(studio);
    sidebar.resize(280, 600);
    sidebar.show();

    // Projects are looked up by name in the library's own list. The marks are all made before a
    // search is typed, so the text cannot affect these lookups.
    for (const QString &name : favourites)
        library.toggleFavourite(projectNamed(library, name));
    fileIntoGroups(studio, groups);
    for (const QString &name : collapsed)
        studio.libraryGroups().toggleCollapsed(name);
    for (const QString &name : hidden)
        library.hide(projectNamed(library, name));
    if (showAll)
        QTest::mouseClick(sidebar.allButton(), Qt::LeftButton);
    // Checks both ways: the click switches All on, and without it the library starts under
    // Visible.
    QCOMPARE(library.showHidden(), showAll);
    QTest::keyClicks(sidebar.searchField(), search);
    // The library keeps the text exactly as typed, outer spaces included. They are ignored when
    // matching, not removed from the field's value.
    QCOMPARE(library.search(), search);

    QTRY_COMPARE(rowTexts(*sidebar.items()), expected);
    // The view has a model of its own to ask; its row count must agree with the items just read.
    QCOMPARE(sidebar.list()->model()->rowCount(), expected.size());
    // The placeholder is for an empty library, not for an empty search result.
    QCOMPARE(sidebar.emptyState()->isVisible(), false);
}

// Under Visible the footer reads "<not hidden> of <all>", under All just the total. With 12
// projects and 3 hidden, 12 - 3 = 9 gives "9 of 12", and under All "12".
void TestLibrarySidebar::countsTheWholeLibrary_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    // The projects listed: the count does not follow them.
    QTest::addColumn<int>("shown");
    // An empty library still follows the two forms: "0 of 0" under Visible and "0" under All.
    QTest::newRow("empty under Visible") << 0 << 0 << false << QString() << "0 of 0" << 0;
    QTest::newRow("empty under All") << 0 << 0 << true << QString() << "0" << 0;
    QTest::newRow("nothing hidden") << 12 << 0 << false << QString() << "12 of 12" << 12;
    QTest::newRow("three of twelve hidden") << 12 << 3 << false << QString() << "9 of 12" << 9;
    QTest::newRow("three hidden, under All") << 12 << 3 << true << QString() << "12" << 12;
    // Projects 0 to 2 are hidden: the search finds 10 and 11.
    QTest::newRow("a search does not change it") << 12 << 3 << false << "Project 1"
                                                 << "9 of 12" << 2;
}

// Checks the footer's count and the number of listed projects side by side, since a search must
// change the second and leave the first.
void TestLibrarySidebar::countsTheWholeLibrary()
{
    QFETCH(int, projects);
    QFETCH(int, hidden);
    QFETCH(bool, showAll);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    QFETCH(int, shown);

    SidebarTest::Library setup;
    QStringList scripts;
    // Names run from "Project 0" to "Project 11" for twelve projects. The two-digit ones are what
    // lets "Project 1" match more than one name.
    for (int i = 0; i < projects; ++i)
        scripts.append(setup.project(QStringLiteral("Project %1").arg(i)));
    Studio &studio = setup.start(scripts);
    SidebarTest::JoinedSidebar sidebar(studio);
    for (int i = 0; i < hidden; ++i)
        studio.library().hide(projectNamed(studio.library(), QStringLiteral("Project %1").arg(i)));
    if (showAll)
        QTest::mouseClick(sidebar.allButton(), Qt::LeftButton);
    QTest::keyClicks(sidebar.searchField(), search);
    QTRY_COMPARE(sidebar.footer()->countLabel()->text(), expected);
    // Waiting for the list shows that the search has taken effect. The label is then compared
    // again, because the check before this one could have passed while the search was still to be
    // applied.
    QTRY_COMPARE(sidebar.items()->lists().visible.size(), qsizetype(shown));
    QCOMPARE(sidebar.footer()->countLabel()->text(), expected);
    QCOMPARE(sidebar.footer()->countLabel()->textFormat(), Qt::PlainText);
}

// Three names contain "Project 1": 1, 10 and 11. Project 1 is hidden, so Visible finds two and All
// finds three.
void TestLibrarySidebar::aSearchSaysWhatItFound_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QString>("found");
    // Of twelve projects, 0 to 2 are hidden: "Project 1" finds 10 and 11 under Visible.
    QTest::newRow("two found of nine visible") << "Project 1" << false << "2 found";
    QTest::newRow("hidden ones found under All") << "Project 1" << true << "3 found";
    QTest::newRow("nothing found") << "Gear" << false << "0 found";
}

// Beside the library's count, which stays as it is, the footer says how many projects the search
// lists; without a search it says nothing more.
void TestLibrarySidebar::aSearchSaysWhatItFound()
{
    QFETCH(QString, search);
    QFETCH(bool, showAll);
    QFETCH(QString, found);
    SidebarTest::Library setup;
    QStringList scripts;
    for (int i = 0; i < 12; ++i)
        scripts.append(setup.project(QStringLiteral("Project %1").arg(i)));
    Studio &studio = setup.start(scripts);
    SidebarTest::JoinedSidebar sidebar(studio);
    // Without this the label would be invisible whatever the footer does, and the check that it is
    // hidden before a search would prove nothing.
    sidebar.show();
    for (int i = 0; i < 3; ++i)
        studio.library().hide(projectNamed(studio.library(), QStringLiteral("Project %1").arg(i)));
    if (showAll)
        QTest::mouseClick(sidebar.allButton(), Qt::LeftButton);
    // Looked up by object name. The label must exist before any search, as it is shown and hidden
    // rather than made when needed.
    auto *shown = sidebar.footer()->findChild<QLabel *>(QStringLiteral("found"));
    QVERIFY(shown);
    const QString count = showAll ? QStringLiteral("12") : QStringLiteral("9 of 12");
    QTRY_COMPARE(sidebar.footer()->countLabel()->text(), count);
    QVERIFY(!shown->isVisible());
    QTest::keyClicks(sidebar.searchField(), search);
    // Visibility and text are tested as one condition, so a label that is shown a moment before
    // its text is right does not end the wait. On failure the message carries the text it had.
    QTRY_VERIFY2(shown->isVisible() && shown->text() == found, qPrintable(shown->text()));
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    QCOMPARE(sidebar.footer()->countLabel()->text(), count);
    // A search of blanks narrows nothing.
    sidebar.searchField()->clear();
    QTest::keyClicks(sidebar.searchField(), QStringLiteral("  "));
    QTRY_VERIFY(!shown->isVisible());
}

// Follows a library from empty to its first project: the placeholder is there at the start, its
// button opens the new-model form, and it goes when a project joins.
void TestLibrarySidebar::emptyLibraryShowsThePlaceholder()
{
    SidebarTest::Library setup;
    // With no scripts imported, start() finds the listing already complete and does not wait for
    // one.
    Studio &studio = setup.start({});
    SidebarTest::JoinedSidebar sidebar(studio);
    sidebar.resize(280, 500);
    sidebar.show();
    QVERIFY(sidebar.emptyState()->isVisible());
    QCOMPARE(sidebar.emptyState()->titleLabel()->text(),
        QStringLiteral("No projects yet. Import a folder of models, or start a new one."));
    QCOMPARE(sidebar.items()->rowCount(), 0);
    QVERIFY(WidgetTest::screenshot(sidebar, QStringLiteral("sidebar-empty")));

    // Its "New Model…" opens the new-model sheet with the first free name.
    auto *newModel = sidebar.emptyState()->findChild<QAbstractButton *>();
    // findChild() returns whichever button it meets first, so the text is checked before the click
    // to be sure it is the intended one.
    QVERIFY(newModel);
    QCOMPARE(newModel->text(), QStringLiteral("New Model…"));
    QTest::mouseClick(newModel, Qt::LeftButton);
    QVERIFY(studio.newModelForm().showNewModel());
    QCOMPARE(studio.newModelForm().newModelName(), QStringLiteral("New Model"));

    // A project joining the library takes the placeholder away.
    const QString gear = setup.project(QStringLiteral("Gear"));
    // The file was written just before, so the project joins as a sound one. setImported()
    // replaces the whole list, which was empty here.
    studio.library().setImported({gear});
    QTRY_VERIFY(!sidebar.emptyState()->isVisible());
    QTRY_COMPARE(rowTexts(*sidebar.items()), (QStringList {"H:Projects", "P:Gear"}));
}

// Both places must lead to the same chooser, so the test has two ways in and one set of checks.
void TestLibrarySidebar::folderChoosersSayWhatTheyDo_data()
{
    // Where "Import Folder…" is chosen: the add menu under the list, or the empty library's
    // button.
    QTest::addColumn<bool>("emptyLibrary");
    QTest::newRow("the add menu") << false;
    QTest::newRow("the empty library") << true;
}

// Chooses the import command and reads the dialog's title, mode and button text. The dialog is
// then dismissed, so nothing is imported.
void TestLibrarySidebar::folderChoosersSayWhatTheyDo()
{
    QFETCH(bool, emptyLibrary);
    SidebarTest::Library setup;
    Studio &studio
        = setup.start(emptyLibrary ? QStringList() : QStringList {setup.project("Gear")});
    SidebarTest::JoinedSidebar sidebar(studio);
    sidebar.resize(280, 500);
    sidebar.show();
    // The placeholder's buttons can be seen only while the library is empty, so the library for
    // each row is set up to suit the place under test.
    if (emptyLibrary) {
        QAbstractButton *import = nullptr;
        // The placeholder has more than one button, so this one is picked by its text.
        for (auto *button : sidebar.emptyState()->findChildren<QAbstractButton *>()) {
            if (button->text() == QStringLiteral("Import Folder…"))
                import = button;
        }
        QVERIFY(import && import->isVisible());
        QTest::mouseClick(import, Qt::LeftButton);
    } else {
        QAction *import = actionAt(sidebar.footer()->addButton()->menu(), {"Import Folder…"});
        QVERIFY(import);
        import->trigger();
    }
    QFileDialog *chooser = nullptr;
    // The chooser may appear after the click or trigger has returned, so each poll looks for it
    // again and stores the result. It is searched among the sidebar's children, so the sidebar has
    // to be its parent. The checks below use the pointer from the last poll.
    QTRY_VERIFY((chooser = sidebar.findChild<QFileDialog *>()) && chooser->isVisible());
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Import Folder"));
    QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
    QCOMPARE(chooser->labelText(QFileDialog::Accept), QStringLiteral("Import"));
    chooser->reject();
}

// Sets up a project in each state (sound, gone, published copy only, hidden) and checks the data
// roles a row is drawn from, then the menu each state offers.
void TestLibrarySidebar::rowsSayWhatTheirProjectIs()
{
    SidebarTest::Library setup;
    const QString gear = setup.project(QStringLiteral("Gear"));
    const QString gearLid = setup.script(QStringLiteral("Gear"), QStringLiteral("lid.scad"));
    // Just a path: no file is written there, so the imported script is missing from the start.
    const QString gone = setup.home().path(QStringLiteral("Documents/Tolvan/Gone/src/main.scad"));
    const QString copy
        = setup.home().path(QStringLiteral("Documents/Tolvan/Copy/dist/copy_wexa.scad"));
    // No project() call made this folder, so it has to be created before the copy is written into
    // it.
    QDir().mkpath(QFileInfo(copy).path());
    StudioTest::Home::write(copy, StudioTest::boxScript());
    const QString hidden = setup.project(QStringLiteral("Quiet"));
    // Five scripts make four projects, because the two in Gear belong to one row.
    Studio &studio = setup.start({gear, gearLid, gone, copy, hidden});
    LibraryModel &library = studio.library();
    library.hide(projectNamed(library, QStringLiteral("Quiet")));
    SidebarTest::JoinedSidebar sidebar(studio);
    // Under Visible the hidden project would have no row to read. The wait that follows makes sure
    // the list has changed over before rows are looked up.
    QTest::mouseClick(sidebar.allButton(), Qt::LeftButton);
    SidebarItems &items = *sidebar.items();
    QTRY_VERIFY(rowOf(items, QStringLiteral("Quiet"), SidebarRow::Kind::project) >= 0);

    // Looks the row up by name on each call, so no row number is kept that a later change of the
    // list could make wrong.
    const auto data = [&](const QString &name, int role) {
        return items.index(rowOf(items, name, SidebarRow::Kind::project)).data(role);
    };
    const QString gearFolder = setup.home().path(QStringLiteral("Documents/Tolvan/Gear"));
    // A sound project with two scripts.
    QCOMPARE(data("Gear", SidebarItems::subtitleRole).toString(),
        QStringLiteral("~/Documents/Tolvan/Gear"));
    QCOMPARE(data("Gear", SidebarItems::subtitleWarnsRole).toBool(), false);
    QCOMPARE(data("Gear", SidebarItems::subtitleHelpRole).toString(),
        QStringLiteral("~/Documents/Tolvan/Gear"));
    QCOMPARE(data("Gear", SidebarItems::countRole).toInt(), 2);
    QCOMPARE(ProjectRow::countHelp(2), QStringLiteral("2 scripts in this project"));
    QCOMPARE(data("Gear", SidebarItems::statusRole).toInt(), int(ProjectRow::Status::none));
    // The three states read here differ in strength: 1.0 for a sound project, 0.6 for a missing
    // one and 0.5 for a hidden one.
    QCOMPARE(data("Gear", SidebarItems::opacityRole).toReal(), 1.0);
    // The tool tip holds the full path of each script, one per line, with main.scad first; the
    // subtitle has the folder alone, with the home written as "~".
    QCOMPARE(data("Gear", Qt::ToolTipRole).toString(), gear + QLatin1Char('\n') + gearLid);
    QVERIFY(gear.startsWith(gearFolder));

    // Every script gone.
    QCOMPARE(data("Gone", SidebarItems::subtitleRole).toString(), QStringLiteral("Missing"));
    QCOMPARE(data("Gone", SidebarItems::subtitleWarnsRole).toBool(), true);
    QCOMPARE(data("Gone", SidebarItems::subtitleHelpRole).toString(),
        QStringLiteral(
            "~/Documents/Tolvan/Gone\nEvery script in this project has gone from disk."));
    QCOMPARE(data("Gone", SidebarItems::statusRole).toInt(), int(ProjectRow::Status::missing));
    QCOMPARE(data("Gone", SidebarItems::statusHelpRole).toString(),
        QStringLiteral("This file is no longer where it was. Find it, or remove the row."));
    // One script of this project is imported, but it is missing, and the count is 0.
    QCOMPARE(data("Gone", SidebarItems::countRole).toInt(), 0);
    QCOMPARE(data("Gone", SidebarItems::opacityRole).toReal(), 0.6);

    // Only the published copy is left.
    QCOMPARE(
        data("Copy", SidebarItems::subtitleRole).toString(), QStringLiteral("No src/main.scad"));
    QCOMPARE(data("Copy", SidebarItems::subtitleWarnsRole).toBool(), true);
    // Not the same as missing: a file is still there, but it lies in dist and there is no
    // src/main.scad. The row warns in both cases, with different words.
    QCOMPARE(
        data("Copy", SidebarItems::statusRole).toInt(), int(ProjectRow::Status::sourceMissing));
    QVERIFY(data("Copy", SidebarItems::subtitleHelpRole)
                .toString()
                .endsWith(QStringLiteral(
                    "\nThe .scad source has gone. What is left is a published copy.")));

    // Hidden, listed under All.
    QCOMPARE(data("Quiet", SidebarItems::hiddenRole).toBool(), true);
    QCOMPARE(data("Quiet", SidebarItems::opacityRole).toReal(), 0.5);
    QCOMPARE(data("Gear", SidebarItems::hiddenRole).toBool(), false);

    // A missing project that is still imported can be found again; a sound one cannot.
    const auto menuTexts = [&](const QString &name) {
        // contextMenu() hands over a menu that the caller has to delete. The texts are copied out
        // before it goes.
        std::unique_ptr<QMenu> menu(
            sidebar.contextMenu(items.index(rowOf(items, name, SidebarRow::Kind::project))));
        return shownTexts(menu.get());
    };
    // For a missing project "Find the File…" stands where "Open" would be, and "Rename…" is left
    // out.
    QCOMPARE(menuTexts(QStringLiteral("Gone")),
        (QStringList {"Find the File…", "Favourite", "Group", "Hide from List",
            "Show in File Manager", "-", "Remove from List"}));
    QCOMPARE(menuTexts(QStringLiteral("Gear")),
        (QStringList {"Open", "Favourite", "Group", "Rename…", "Hide from List",
            "Show in File Manager", "-", "Remove from List"}));
    // A hidden project has no "Open", and "Put Back in List" takes the place of "Hide from List".
    QCOMPARE(menuTexts(QStringLiteral("Quiet")),
        (QStringList {"Favourite", "Group", "Rename…", "Put Back in List", "Show in File Manager",
            "-", "Remove from List"}));
    std::unique_ptr<QMenu> gearMenu(
        sidebar.contextMenu(items.index(rowOf(items, "Gear", SidebarRow::Kind::project))));
    // Each entry is a script's name, a dot and its file name. main.scad goes by the project's
    // name, so it reads "Gear · main.scad", while lid.scad goes by its own.
    QCOMPARE(shownTexts(actionAt(gearMenu.get(), {"Open"})->menu()),
        (QStringList {"Gear · main.scad", "lid · lid.scad"}));
    // No group exists yet, so nothing stands before the separator and the menu starts with it.
    QCOMPARE(
        shownTexts(actionAt(gearMenu.get(), {"Group"})->menu()), (QStringList {"-", "New Group…"}));
}

// Sends real clicks into the list's viewport at places worked out from the rows, to show which
// part of a row does what.
void TestLibrarySidebar::clicksOpenFoldAndFavourite()
{
    SidebarTest::Library setup;
    const QString alpha = setup.project(QStringLiteral("Alpha"));
    const QString beta = setup.project(QStringLiteral("Beta"));
    Studio &studio = setup.start({alpha, beta});
    LibraryModel &library = studio.library();
    fileIntoGroups(studio, {QStringLiteral("Parts=Beta")});
    SidebarTest::JoinedSidebar sidebar(studio);
    sidebar.resize(280, 500);
    sidebar.show();
    // Positions come from the view's layout and clicks go to its viewport, so the window has to be
    // on screen before either is used.
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    SidebarItems &items = *sidebar.items();
    QTRY_COMPARE(rowTexts(items), (QStringList {"G:Parts 1", "P:Beta", "H:Projects", "P:Alpha"}));
    QWidget *viewport = sidebar.list()->viewport();
    // Worked out anew for each click, since folding and favouring move the rows.
    const auto centre
        = [&](int row) { return sidebar.list()->visualRect(items.index(row)).center(); };

    // A click on a row opens its project.
    QTest::mouseClick(
        viewport, Qt::LeftButton, {}, centre(rowOf(items, "Alpha", SidebarRow::Kind::project)));
    // The load is already under way when the click returns, and the script becomes the model's own
    // once it has settled. The two checks cover both stages.
    QCOMPARE(studio.loadingScript(), alpha);
    QVERIFY(StudioTest::settled(studio));
    QCOMPARE(studio.scriptModel().script(), alpha);
    QVERIFY(items.index(rowOf(items, "Alpha", SidebarRow::Kind::project))
                .data(SidebarItems::openRole)
                .toBool());
    // A click on the open project's row does nothing.
    QTest::mouseClick(
        viewport, Qt::LeftButton, {}, centre(rowOf(items, "Alpha", SidebarRow::Kind::project)));
    // Read at once after the click: a second load of the same script would show here as loading.
    QVERIFY(!studio.loadingScript());

    // The star takes its own click: it favours the project and opens nothing.
    const QRect betaRow
        = sidebar.list()->visualRect(items.index(rowOf(items, "Beta", SidebarRow::Kind::project)));
    // A point 22 pixels in from the row's right edge at half its height: for a row ending at x =
    // 279 that is x = 257. It is tied to where the row draws its star and has to change along with
    // that layout.
    const QPoint star(betaRow.right() - 14 - 8, betaRow.center().y());
    // The pointer is brought over the row first, as it would be in use, so the click does not
    // arrive on a row that was never hovered.
    QTest::mouseMove(viewport, star);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, star);
    QVERIFY(library.isFavourite(projectNamed(library, QStringLiteral("Beta"))));
    QVERIFY(!studio.loadingScript());
    QCOMPARE(studio.scriptModel().script(), alpha);
    // Beta was the only member of Parts, so as a favourite it takes the group's header away with
    // it.
    QTRY_COMPARE(rowTexts(items), (QStringList {"H:Favourites", "P:Beta", "H:Others", "P:Alpha"}));

    // A click on a group's header folds it, and another unfolds it.
    library.toggleFavourite(projectNamed(library, QStringLiteral("Beta")));
    QTRY_COMPARE(rowTexts(items), (QStringList {"G:Parts 1", "P:Beta", "H:Projects", "P:Alpha"}));
    QCOMPARE(items.index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("Collapse Parts"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
    QCOMPARE(studio.libraryGroups().collapsedGroups(), QSet<QString> {QStringLiteral("Parts")});
    QTRY_COMPARE(rowTexts(items), (QStringList {"G:Parts 1", "H:Projects", "P:Alpha"}));
    // The tool tip names what the next click will do, so it changes with the fold.
    QCOMPARE(items.index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("Expand Parts"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
    QVERIFY(studio.libraryGroups().collapsedGroups().isEmpty());
}

// Every row starts from Gamma in the group Parts, with Alpha and Beta outside it. "row" names the
// row whose menu is used, with the prefix rowTexts() gives it but without a group's count. "path"
// is the way through the menu.
void TestLibrarySidebar::contextMenuChangesTheLibrary_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("expected");
    // Alpha moves up to Favourites, and so the heading over what is left changes from Projects to
    // Others.
    QTest::newRow("Favourite") << "P:Alpha" << QStringList {"Favourite"}
                               << QStringList {"H:Favourites", "P:Alpha", "G:Parts 1", "P:Gamma",
                                      "H:Others", "P:Beta"};
    QTest::newRow("Hide from List") << "P:Alpha" << QStringList {"Hide from List"}
                                    << QStringList {"G:Parts 1", "P:Gamma", "H:Projects", "P:Beta"};
    QTest::newRow("Group: into a group")
        << "P:Alpha" << QStringList {"Group", "Parts"}
        << QStringList {"G:Parts 2", "P:Alpha", "P:Gamma", "H:Projects", "P:Beta"};
    QTest::newRow("Group: Remove from Group (the group goes with its last member)")
        << "P:Gamma" << QStringList {"Group", "Remove from Group"}
        << QStringList {"H:Projects", "P:Alpha", "P:Beta", "P:Gamma"};
    // Beta leaves the list and nothing else moves; the group is untouched.
    QTest::newRow("Remove from List")
        << "P:Beta" << QStringList {"Remove from List"}
        << QStringList {"G:Parts 1", "P:Gamma", "H:Projects", "P:Alpha"};
    // The group's header and its place in the list go, while Gamma returns to the projects outside
    // any group.
    QTest::newRow("Delete Group keeps its projects")
        << "G:Parts" << QStringList {"Delete Group"}
        << QStringList {"H:Projects", "P:Alpha", "P:Beta", "P:Gamma"};
}

// Builds the menu for one row, triggers one action by its path and compares the whole list
// afterwards, so a side effect on another row would be noticed too.
void TestLibrarySidebar::contextMenuChangesTheLibrary()
{
    QFETCH(QString, row);
    QFETCH(QStringList, path);
    QFETCH(QStringList, expected);

    SidebarTest::Library setup;
    QStringList scripts;
    for (const char *name : {"Alpha", "Beta", "Gamma"})
        scripts.append(setup.project(QString::fromLatin1(name)));
    Studio &studio = setup.start(scripts);
    fileIntoGroups(studio, {QStringLiteral("Parts=Gamma")});
    SidebarTest::JoinedSidebar sidebar(studio);
    SidebarItems &items = *sidebar.items();
    QTRY_COMPARE(
        rowTexts(items), (QStringList {"G:Parts 1", "P:Gamma", "H:Projects", "P:Alpha", "P:Beta"}));

    const bool group = row.startsWith(QLatin1String("G:"));
    // mid(2) cuts off the prefix: "G:Parts" is looked up as the group "Parts", "P:Alpha" as the
    // project "Alpha".
    const int index
        = rowOf(items, row.mid(2), group ? SidebarRow::Kind::group : SidebarRow::Kind::project);
    // Kept until the end of the test, because the action found in it belongs to the menu and would
    // go with it.
    std::unique_ptr<QMenu> menu(sidebar.contextMenu(items.index(index)));
    QVERIFY(menu);
    QAction *action = actionAt(menu.get(), path);
    // A failure names the way that was not found, for example "Group > Parts".
    QVERIFY2(action, qPrintable(path.join(QStringLiteral(" > "))));
    // Runs the action without opening the menu on screen, so no popup holds up the test.
    action->trigger();
    QTRY_COMPARE(rowTexts(items), expected);
}

// Follows the menu entries that need a name from the user: each must put the model into the right
// state, and the sheet must follow that state both when it opens and when it closes.
void TestLibrarySidebar::contextMenuOpensTheSheets()
{
    SidebarTest::Library setup;
    const QString alpha = setup.project(QStringLiteral("Alpha"));
    // Lies straight in the home, with no project folder or src above it. The list shows it under
    // the file's name, "loose".
    const QString loose = setup.home().path(QStringLiteral("loose.scad"));
    StudioTest::Home::write(loose, StudioTest::boxScript());
    Studio &studio = setup.start({alpha, loose});
    LibraryModel &library = studio.library();
    SidebarTest::JoinedSidebar sidebar(studio);
    sidebar.show();
    SidebarItems &items = *sidebar.items();
    QTRY_VERIFY(rowOf(items, "loose", SidebarRow::Kind::project) >= 0);
    // Makes a new menu on each call. The returned pointer lives to the end of the full expression
    // it is used in, long enough to find and trigger an action there; an action kept beyond that
    // statement would be dangling.
    const auto menuOf = [&](const QString &name) {
        return std::unique_ptr<QMenu>(
            sidebar.contextMenu(items.index(rowOf(items, name, SidebarRow::Kind::project))));
    };

    // A loose script is no project folder: it cannot be renamed here.
    QVERIFY(!actionAt(menuOf("loose").get(), {"Rename…"}));

    // Rename… opens the rename sheet with the current name and no message.
    actionAt(menuOf("Alpha").get(), {"Rename…"})->trigger();
    QCOMPARE(studio.projectActions().renaming()->name, QStringLiteral("Alpha"));
    QCOMPARE(studio.projectActions().renameName(), QStringLiteral("Alpha"));
    QVERIFY(!studio.projectActions().renameError());
    QTRY_VERIFY(sidebar.sheets()->renameSheet() && sidebar.sheets()->renameSheet()->isVisible());
    // Window modal blocks the sidebar's window alone and leaves the application's other windows
    // usable.
    QCOMPARE(sidebar.sheets()->renameSheet()->windowModality(), Qt::WindowModal);
    // Clearing the field closes it.
    studio.projectActions().setRenaming(std::nullopt);
    QTRY_VERIFY(!sidebar.sheets()->renameSheet());

    // New Group… opens the group sheet for this project; creating puts the project in it.
    actionAt(menuOf("Alpha").get(), {"Group", "New Group…"})->trigger();
    // Groups are given by the project's id, so the sheet stays tied to this project whatever row
    // it moves to.
    QCOMPARE(studio.libraryGroups().namingGroup(),
        GroupNaming::forProject(projectNamed(library, "Alpha").id));
    QTRY_VERIFY(sidebar.sheets()->groupSheet() && sidebar.sheets()->groupSheet()->isVisible());
    auto *field = sidebar.sheets()->groupSheet()->findChild<QLineEdit *>();
    // The field of a new group is empty, so the name is typed without clearing it.
    QTest::keyClicks(field, QStringLiteral("Gears"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!sidebar.sheets()->groupSheet());
    QVERIFY(!studio.libraryGroups().namingGroup());
    // The loose script remains outside the group, so the name was applied to the project whose
    // menu was used.
    QTRY_COMPARE(rowTexts(items), (QStringList {"G:Gears 1", "P:Alpha", "H:Projects", "P:loose"}));

    // Rename Group… on the header opens the sheet filled with the group's name.
    std::unique_ptr<QMenu> header(
        sidebar.contextMenu(items.index(rowOf(items, "Gears", SidebarRow::Kind::group))));
    actionAt(header.get(), {"Rename Group…"})->trigger();
    QTRY_VERIFY(sidebar.sheets()->groupSheet());
    QCOMPARE(
        sidebar.sheets()->groupSheet()->findChild<QLineEdit *>()->text(), QStringLiteral("Gears"));
}

// Uses names with "<", ">" and "&" for a project, a script and a group, to show that neither rich
// text nor menu mnemonics change what the user reads.
void TestLibrarySidebar::userTextIsShownAsTyped()
{
    SidebarTest::Library setup;
    const QString main = setup.project(QStringLiteral("<b>R&D"));
    const QString other = setup.script(QStringLiteral("<b>R&D"), QStringLiteral("a&b.scad"));
    Studio &studio = setup.start({main, other});
    // Split at "=", this files the project "<b>R&D" into the group "Q&A".
    fileIntoGroups(studio, {QStringLiteral("Q&A=<b>R&D")});
    SidebarTest::JoinedSidebar sidebar(studio);
    SidebarItems &items = *sidebar.items();
    QTRY_COMPARE(rowTexts(items), (QStringList {"G:Q&A 1", "P:<b>R&D"}));

    // Menu texts keep their "&": shown as typed, no letter taken as a shortcut.
    std::unique_ptr<QMenu> menu(
        sidebar.contextMenu(items.index(rowOf(items, "<b>R&D", SidebarRow::Kind::project))));
    // A single "&" in an action's text marks a mnemonic and is dropped from iconText(). For the
    // "&" to be read back here the menu has to hold it doubled: "a&&b" is shown as "a&b".
    QCOMPARE(shownTexts(actionAt(menu.get(), {"Open"})->menu()),
        (QStringList {"<b>R&D · main.scad", "a&b · a&b.scad"}));
    // Compared with the menu of a project without a group, this one lists the existing group and
    // adds "Remove from Group" between separators.
    QCOMPARE(shownTexts(actionAt(menu.get(), {"Group"})->menu()),
        (QStringList {"Q&A", "-", "Remove from Group", "-", "New Group…"}));
    // The project's group carries the check mark.
    QVERIFY(!actionAt(menu.get(), {"Group", "Q&A"})->icon().isNull());
    // Choosing a script of the submenu opens that script.
    actionAt(menu.get(), {"Open", "a&b · a&b.scad"})->trigger();
    // The second script is loading, not main.scad, so the entry carries its own path and does not
    // just open the project.
    QCOMPARE(studio.loadingScript(), other);
    QVERIFY(StudioTest::settled(studio));

    // Tool tips show paths with markup characters as they are, line breaks kept.
    const QString help = items.index(rowOf(items, "<b>R&D", SidebarRow::Kind::project))
                             .data(Qt::ToolTipRole)
                             .toString();
    QCOMPARE(help, main + QLatin1Char('\n') + other);
    QTextDocument shown;
    // Renders the tool tip's HTML and reads the plain text back. Had "<b>" been taken as a tag it
    // would be lost here and the texts would differ. A line separator the document may use is
    // turned into a newline before comparing, as the original has newlines.
    shown.setHtml(PlainText::toolTip(help));
    QCOMPARE(shown.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), help);
}

// Changes the order from name to last edit and checks each place that has to agree: rows, check
// mark, tool tip and stored setting.
void TestLibrarySidebar::sortMenuFollowsTheOrder()
{
    SidebarTest::Library setup;
    const QString older = setup.project(QStringLiteral("Older"));
    const QString newer = setup.project(QStringLiteral("Newer"));
    // No file is written here, so this project has no edit date, which the last comparison needs.
    const QString gone = setup.home().path(QStringLiteral("Documents/Tolvan/Absent/src/main.scad"));
    {
        // Both files were written moments apart, too close to rely on for an order, so one is set
        // back three days. ReadWrite keeps its content, and the block closes the file before the
        // library is listed.
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(
            QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    Studio &studio = setup.start({older, newer, gone});
    SidebarTest::JoinedSidebar sidebar(studio);
    QToolButton *sort = sidebar.footer()->sortButton();
    QCOMPARE(sort->toolTip(), QStringLiteral("Sort projects by name"));
    QTRY_COMPARE(
        rowTexts(*sidebar.items()), (QStringList {"H:Projects", "P:Absent", "P:Newer", "P:Older"}));

    // The action is held across the change of order, so the menu must update its entries in place
    // and not build new ones.
    QAction *edited = actionAt(sort->menu(), {"Date last edit"});
    QCOMPARE(shownTexts(sort->menu()), (QStringList {"Name", "Date created", "Date last edit"}));
    // The chosen order is marked by an icon: the entry in force has one and the other has none.
    // Both are checked again after the switch, since the mark has to leave the old entry as well.
    QVERIFY(edited->icon().isNull());
    QVERIFY(!actionAt(sort->menu(), {"Name"})->icon().isNull());
    edited->trigger();
    QCOMPARE(studio.library().projectSort(), ProjectSort(ProjectSort::edited));
    // The choice is written to the settings under this key at once, so it is there for the next
    // start.
    QCOMPARE(setup.home().defaults().stringValue(QStringLiteral("projectSort")),
        QStringLiteral("edited"));
    QCOMPARE(sort->toolTip(), QStringLiteral("Sort projects by date last edit"));
    QVERIFY(!edited->icon().isNull());
    QVERIFY(actionAt(sort->menu(), {"Name"})->icon().isNull());
    // Newest first; a project without an edit date last.
    QTRY_COMPARE(
        rowTexts(*sidebar.items()), (QStringList {"H:Projects", "P:Newer", "P:Older", "P:Absent"}));
}

// Puts the different kinds of row into one picture: a favourite, a group, an open project, one
// with two scripts, a missing one and a hidden one.
void TestLibrarySidebar::screenshot()
{
    SidebarTest::Library setup;
    QStringList scripts;
    for (const char *name : {"Bracket", "Gear Train", "Hinge", "Lamp Shade", "Planter"})
        scripts.append(setup.project(QString::fromLatin1(name)));
    scripts.append(setup.script(QStringLiteral("Gear Train"), QStringLiteral("axle.scad")));
    // Listed without being written, which gives the picture its missing project.
    scripts.append(setup.home().path(QStringLiteral("Documents/Tolvan/Lost/src/main.scad")));
    Studio &studio = setup.start(scripts);
    LibraryModel &library = studio.library();
    library.toggleFavourite(projectNamed(library, QStringLiteral("Hinge")));
    fileIntoGroups(
        studio, {QStringLiteral("Workshop=Bracket"), QStringLiteral("Workshop=Gear Train")});
    library.hide(projectNamed(library, QStringLiteral("Planter")));
    SidebarTest::JoinedSidebar sidebar(studio);
    QTest::mouseClick(sidebar.allButton(), Qt::LeftButton);
    // Opens Bracket, the first script in the list, and has to succeed before the picture, so that
    // one row is shown as open.
    QVERIFY(StudioTest::opened(studio, scripts[0]));
    sidebar.resize(300, 560);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    // Waits for the complete list before the picture is taken. Planter is hidden and appears
    // because All was clicked above.
    QTRY_COMPARE(rowTexts(*sidebar.items()),
        (QStringList {"H:Favourites", "P:Hinge", "G:Workshop 2", "P:Bracket", "P:Gear Train",
            "H:Others", "P:Lamp Shade", "P:Lost", "P:Planter"}));
    QVERIFY(WidgetTest::screenshot(sidebar, QStringLiteral("sidebar")));
}

// As the Q_OBJECT class is defined in this source file, the moc output has to be included after
// it; without that its meta-object would be undefined at link time.
TOLVAN_WIDGET_TEST_MAIN(TestLibrarySidebar)
#include "tst_librarysidebar.moc"
