/*
 * Drives the three name sheets of the library sidebar (group, new model, rename) with key and
 * mouse events, then checks what the sheet shows against what the window model and the disk hold.
 * Each test writes a library, starts the model over it, shows a sidebar and opens a sheet by a
 * change to the model or a click. A sheet is fetched anew from the sidebar's sheets() after each
 * opening, and a null pointer there is the sign that it has closed. A refused name must leave
 * sheet, text and model as they were; an accepted one must close the sheet and show its effect.
 */
#include "SidebarTest.h"

#include "App/Sidebar/GroupNameSheet.h"
#include "App/Sidebar/LibrarySheets.h"
#include "App/Sidebar/LibrarySidebar.h"
#include "App/Sidebar/NewModelSheet.h"
#include "App/Sidebar/RenameSheet.h"
#include "App/Theme/ElidedLabel.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A sidebar shown as the active window, presenting the library's sheets.
struct Window
{
    // Activation is asked for here but not awaited, so each test calls qWaitForWindowActive() on
    // the sidebar before it opens a sheet. The model must outlive this object, which is why tests
    // declare the library first and the window after it.
    explicit Window(Studio &studio)
        : sidebar(studio)
    {
        sidebar.resize(280, 480);
        sidebar.show();
        sidebar.activateWindow();
    }
    SidebarTest::JoinedSidebar sidebar;
};

// Waits until the sheet is up and is the window that takes the keys (a server without a window
// manager activates nothing of itself).
template <typename Sheet> bool active(Sheet *sheet)
{
    // The null check lets a test pass the pointer from sheets() straight in: a sheet that did not
    // open fails the test instead of crashing it.
    if (!sheet || !QTest::qWaitForWindowExposed(sheet))
        return false;
    sheet->activateWindow();
    // Activation completes through the event loop, so the state is polled.
    // QApplication::focusWidget(), which the tests compare with the name field, depends on the
    // sheet being the active window.
    return QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; });
}

// The label is found by its object name, so that name is part of what a sheet has to provide. A
// sheet without one gives null, which shownError() reads as no error.
QLabel *errorOf(QWidget *sheet)
{
    return sheet->findChild<QLabel *>(QStringLiteral("error"));
}

// Tests use the result without a null check, so each sheet tested here needs a button with this
// object name.
QPushButton *confirmOf(QWidget *sheet)
{
    return sheet->findChild<QPushButton *>(QStringLiteral("confirm"));
}

// The refusal as the sheet shows it: verbatim, plain, in the danger colour; empty when none.
QString shownError(QWidget *sheet)
{
    QLabel *label = errorOf(sheet);
    if (!label || !label->isVisible())
        return {};
    // Wrong format or colour yields a marker that equals no expected message, so a caller's single
    // comparison covers wording, format and colour together. Plain format matters for a name such
    // as "<i>x:y</i>", which rich text would swallow as markup.
    if (label->textFormat() != Qt::PlainText
        || label->palette().color(QPalette::WindowText) != QColor(Theme::Colors::dangerText))
        return QStringLiteral("<not plain danger text>");
    return label->text();
}

// Replaces the field's text by keystrokes, since setText() would not send the textEdited signal
// that typing does. Backspace has to remove the selection first: with an empty new text
// keyClicks() sends nothing, and the old name would stay.
void typeInto(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

// Qt Test calls each slot whose name ends in _data before its namesake and then runs the test once
// per row, with a new library, model and sidebar each time. No state passes from one row to the
// next.
class TestLibrarySheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupSheetRefuses_data();
    void groupSheetRefuses();
    void groupSheetRenames();
    void newModelSheetRefuses_data();
    void newModelSheetRefuses();
    void newModelSheetCreates();
    void renameSheetRefuses_data();
    void renameSheetRefuses();
    void renameSheetRenames();
};

// "enabled" is the confirm button's state while the text stands in the field. Blank names disable
// it; the other bad names leave it enabled and are refused when the action runs.
void TestLibrarySheets::groupSheetRefuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << false << "A group needs a name.";
    QTest::newRow("spaces only") << "   " << false << "A group needs a name.";
    QTest::newRow("a slash") << "A/B" << true
                             << "\"A/B\" cannot be a group name. Use letters, digits, spaces, "
                                "dashes.";
    QTest::newRow("markup and a colon, shown as typed")
        << "<i>x:y</i>" << true
        << "\"<i>x:y</i>\" cannot be a group name. Use letters, digits, spaces, dashes.";
    // One character past the limit. The test body then enters 40 of the same letter, which must be
    // accepted, so both sides of the limit are covered.
    QTest::newRow("41 characters")
        << QString(41, QLatin1Char('g')) << true << "That name is over 40 characters. Shorten it.";
}

// Types a bad name, confirms with Return and checks that nothing but the message changed; then
// corrects the name in the same sheet, which shows that a refusal does not block a later attempt.
void TestLibrarySheets::groupSheetRefuses()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(QString, expected);

    SidebarTest::Library setup;
    Studio &studio = setup.start({setup.project(QStringLiteral("Gear"))});
    LibraryModel &library = studio.library();
    Window window(studio);
    QVERIFY(QTest::qWaitForWindowActive(&window.sidebar));
    const QString gear = library.visibleProjects().first().id;
    // Setting the naming group is what opens the sheet. The pointer is read in the next statement
    // without a wait, so the sheet must exist by the time this call returns.
    studio.libraryGroups().setNamingGroup(GroupNaming::forProject(gear));
    GroupNameSheet *sheet = window.sidebar.sheets()->groupSheet();
    QVERIFY(active(sheet));
    auto *field = sheet->findChild<QLineEdit *>();
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->placeholderText(), QStringLiteral("Group name"));

    // The sheet for a new group starts with an empty field, so the text can be typed without
    // clearing anything first.
    QTest::keyClicks(field, typed);
    QCOMPARE(confirmOf(sheet)->isEnabled(), enabled);
    // Return runs the sheet's action also while its button is disabled.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(shownError(sheet), expected);
    QVERIFY(sheet->isVisible());
    QCOMPARE(field->text(), typed);
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(studio.libraryGroups().groups().names().isEmpty());
    // The model still names the same project as waiting for a group. Sheet and model state go
    // together: had this been reset, the sheet would have closed and the correction below would
    // have no project to file.
    QCOMPARE(studio.libraryGroups().namingGroup(), GroupNaming::forProject(gear));
    if (QTest::currentDataTag() == QLatin1String("a slash"))
        QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("group-sheet-refused")));

    // Corrected, the name is taken: the project goes into the new group and the sheet closes.
    typeInto(field, QString(40, QLatin1Char('g')));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!window.sidebar.sheets()->groupSheet());
    QCOMPARE(studio.libraryGroups().groups().names(), QStringList {QString(40, QLatin1Char('g'))});
    QCOMPARE(studio.libraryGroups().groups().group(gear), QString(40, QLatin1Char('g')));
    QVERIFY(!studio.libraryGroups().namingGroup());
}

// Takes one group through a refused rename, a cancelled one and a change of case, checking the
// names of both groups after each.
void TestLibrarySheets::groupSheetRenames()
{
    SidebarTest::Library setup;
    Studio &studio = setup.start(
        {setup.project(QStringLiteral("Gear")), setup.project(QStringLiteral("Hinge"))});
    LibraryModel &library = studio.library();
    // Creates the groups by the calls that stand behind the sheet: setNamingGroup() picks the
    // project, then createGroup() files that project under the new name. The order matters because
    // createGroup() is given no project itself.
    for (const auto &[group, project] :
        {std::pair {"Alpha", "Gear"}, std::pair {"Beta", "Hinge"}}) {
        for (const Project &listed : library.visibleProjects()) {
            if (listed.name == QLatin1String(project))
                studio.libraryGroups().setNamingGroup(GroupNaming::forProject(listed.id));
        }
        studio.libraryGroups().createGroup(QString::fromLatin1(group));
    }
    // Folded now so that the last step can show that the fold survives a rename.
    studio.libraryGroups().toggleCollapsed(QStringLiteral("Alpha"));
    Window window(studio);
    QVERIFY(QTest::qWaitForWindowActive(&window.sidebar));

    studio.libraryGroups().setNamingGroup(GroupNaming::renaming(QStringLiteral("Alpha")));
    GroupNameSheet *sheet = window.sidebar.sheets()->groupSheet();
    QVERIFY(active(sheet));
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Rename Group"));
    QCOMPARE(confirmOf(sheet)->text(), QStringLiteral("Rename"));
    auto *field = sheet->findChild<QLineEdit *>();
    QCOMPARE(field->text(), QStringLiteral("Alpha"));
    QCOMPARE(QApplication::focusWidget(), field);

    // Names are compared without regard to case, and the message quotes the group as it is already
    // spelt: "beta" is refused because of "Beta".
    typeInto(field, QStringLiteral("beta"));
    QTest::mouseClick(confirmOf(sheet), Qt::LeftButton);
    QCOMPARE(shownError(sheet), QStringLiteral("There is already a group called Beta."));
    QVERIFY(sheet->isVisible());
    QCOMPARE(studio.libraryGroups().groups().names(), (QStringList {"Alpha", "Beta"}));

    // Escape closes the sheet and changes nothing.
    QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY(!window.sidebar.sheets()->groupSheet());
    QVERIFY(!studio.libraryGroups().namingGroup());
    QCOMPARE(studio.libraryGroups().groups().names(), (QStringList {"Alpha", "Beta"}));

    // A change of case is a rename of the same group, which stays collapsed.
    studio.libraryGroups().setNamingGroup(GroupNaming::renaming(QStringLiteral("Alpha")));
    // The earlier pointers belong to the sheet that closed, so both the sheet and its field are
    // fetched again.
    sheet = window.sidebar.sheets()->groupSheet();
    QVERIFY(active(sheet));
    field = sheet->findChild<QLineEdit *>();
    // The trailing space is trimmed, leaving "alpha". Compared without case this equals the
    // group's own name, so the check for duplicates has to leave out the group being renamed.
    typeInto(field, QStringLiteral("alpha "));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!window.sidebar.sheets()->groupSheet());
    QCOMPARE(studio.libraryGroups().groups().names(), (QStringList {"alpha", "Beta"}));
    // Collapsed groups are remembered by name, so the rename has to carry the entry over from
    // "Alpha" to "alpha"; otherwise the group would unfold.
    QCOMPARE(studio.libraryGroups().collapsedGroups(), QSet<QString> {QStringLiteral("alpha")});
}

// Name faults come first, then two faults of the library folder. The folder rows use the valid
// name "Widget", so the folder alone can be the cause of their message.
void TestLibrarySheets::newModelSheetRefuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder"); // relative to the home; empty: the default
    QTest::addColumn<QString>("expected"); // "%1" stands for the home's path
    QTest::newRow("empty") << "" << QString() << "A project needs a name.";
    QTest::newRow("spaces only") << "    " << QString() << "A project needs a name.";
    QTest::newRow("a slash") << "a/b" << QString()
                             << "\"a/b\" cannot be a folder name. Use letters, digits, spaces, "
                                "dashes.";
    QTest::newRow("dot dot") << ".." << QString() << "\"..\" cannot be a folder name.";
    QTest::newRow("a leading dot")
        << ".hidden" << QString()
        << "A name that starts with a dot is hidden in the file manager. Drop the dot.";
    QTest::newRow("61 characters") << QString(61, QLatin1Char('m')) << QString()
                                   << "That name is over 60 characters. Shorten it.";
    // The spaces are trimmed before the look at the disk, so "  Gear " meets the existing Gear
    // folder, and the message quotes the trimmed name.
    QTest::newRow("taken, typed with spaces around it")
        << "  Gear " << QString()
        << "A project called Gear is already in that folder. Pick another name.";
    QTest::newRow("the library folder is gone")
        << "Widget"
        << "Gone"
        << "%1/Gone does not exist. Pick a folder that does.";
    QTest::newRow("the library folder is a file") << "Widget"
                                                  << "notes.txt"
                                                  << "%1/notes.txt is a file, not a folder.";
}

// Opens the sheet by the sidebar's own button, tries one bad name and checks that the message
// stays while the name is edited further.
void TestLibrarySheets::newModelSheetRefuses()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QString, expected);

    SidebarTest::Library setup;
    // Written for every row, though just the row that takes a file for the library folder uses it.
    StudioTest::Home::write(setup.home().path(QStringLiteral("notes.txt")), QStringLiteral("x"));
    Studio &studio = setup.start({setup.project(QStringLiteral("Gear"))});
    LibraryModel &library = studio.library();
    if (!folder.isEmpty())
        library.setLibraryFolder(setup.home().path(folder));
    Window window(studio);
    QVERIFY(QTest::qWaitForWindowActive(&window.sidebar));

    QTest::mouseClick(window.sidebar.newModelButton(), Qt::LeftButton);
    NewModelSheet *sheet = window.sidebar.sheets()->newModelSheet();
    QVERIFY(active(sheet));
    auto *field = sheet->findChild<QLineEdit *>();
    QCOMPARE(QApplication::focusWidget(), field);
    // The default name comes without a number because Gear is the sole project in the folder.
    QCOMPARE(field->text(), QStringLiteral("New Model"));
    QVERIFY(confirmOf(sheet)->isEnabled());

    typeInto(field, typed);
    QCOMPARE(studio.newModelForm().newModelName(), typed);
    // The button follows the trimmed text, so four spaces disable it just as an empty field does.
    // Return is still pressed below and must bring up the message.
    QCOMPARE(confirmOf(sheet)->isEnabled(), !typed.trimmed().isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    // The home's path differs between runs, so the table holds "%1" for it. replace() changes its
    // string in place, hence the copy: "expected" is needed again below.
    QCOMPARE(
        shownError(sheet), QString(expected).replace(QStringLiteral("%1"), setup.home().path()));
    QVERIFY(sheet->isVisible());
    QVERIFY(studio.newModelForm().showNewModel());
    QCOMPARE(field->text(), typed);
    // Editing the name leaves the message until the next attempt.
    QTest::keyClicks(field, QStringLiteral("x"));
    QCOMPARE(
        shownError(sheet), QString(expected).replace(QStringLiteral("%1"), setup.home().path()));
}

// Covers the name and folder the sheet proposes, then cancelling, then a creation followed down to
// the file on disk and the opened script.
void TestLibrarySheets::newModelSheetCreates()
{
    SidebarTest::Library setup;
    // A project that already holds the default name forces the sheet to propose a numbered one.
    Studio &studio = setup.start({setup.project(QStringLiteral("New Model"))});
    LibraryModel &library = studio.library();
    Window window(studio);
    QVERIFY(QTest::qWaitForWindowActive(&window.sidebar));

    studio.newModelForm().startNewModel();
    NewModelSheet *sheet = window.sidebar.sheets()->newModelSheet();
    QVERIFY(active(sheet));
    auto *field = sheet->findChild<QLineEdit *>();
    // The first free name.
    QCOMPARE(field->text(), QStringLiteral("New Model 2"));
    auto *folder = sheet->findChild<ElidedLabel *>();
    QCOMPARE(folder->text(), QStringLiteral("~/Documents/Tolvan"));
    QVERIFY(folder->toolTip().contains(setup.home().path(QStringLiteral("Documents/Tolvan"))));
    QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("new-model-sheet")));

    // Escape closes it and makes nothing.
    QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY(!window.sidebar.sheets()->newModelSheet());
    QVERIFY(!studio.newModelForm().showNewModel());

    // The home folder itself reads "~".
    library.setLibraryFolder(setup.home().path());
    studio.newModelForm().startNewModel();
    sheet = window.sidebar.sheets()->newModelSheet();
    QVERIFY(active(sheet));
    QCOMPARE(sheet->findChild<ElidedLabel *>()->text(), QStringLiteral("~"));
    // Moved back while the sheet is open. The project must land in this folder, so the sheet has
    // to go by the folder at confirmation, not the one at opening.
    library.setLibraryFolder(setup.home().path(QStringLiteral("Documents/Tolvan")));

    field = sheet->findChild<QLineEdit *>();
    typeInto(field, QStringLiteral("  Widget  "));
    QTest::mouseClick(confirmOf(sheet), Qt::LeftButton);
    QTRY_VERIFY(!window.sidebar.sheets()->newModelSheet());
    const QString created
        = setup.home().path(QStringLiteral("Documents/Tolvan/Widget/src/main.scad"));
    QVERIFY(QFileInfo(created).isFile());
    QVERIFY(library.isImported(created));
    // Creating a project also opens its script, and that load can still be running when the sheet
    // is gone. The script is compared after the model has settled.
    QVERIFY(StudioTest::settled(studio));
    QCOMPARE(studio.scriptModel().script(), created);
}

void TestLibrarySheets::renameSheetRefuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "A project needs a name.";
    QTest::newRow("a colon") << "a:b"
                             << "\"a:b\" cannot be a folder name. Use letters, digits, spaces, "
                                "dashes.";
    // Trimmed to "Hinge", the name of the folder next to Gear. The message names the parent
    // folder, Tolvan.
    QTest::newRow("taken beside it") << "Hinge "
                                     << "Hinge is already in Tolvan. Pick another name.";
}

void TestLibrarySheets::renameSheetRefuses()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    SidebarTest::Library setup;
    Studio &studio = setup.start(
        {setup.project(QStringLiteral("Gear")), setup.project(QStringLiteral("Hinge"))});
    LibraryModel &library = studio.library();
    Window window(studio);
    QVERIFY(QTest::qWaitForWindowActive(&window.sidebar));
    // A copy, so its name and id stay those from before the rename. Which project comes first
    // depends on the listing's order, so the next check confirms that it is Gear.
    const Project gear = library.visibleProjects().first();
    QCOMPARE(gear.name, QStringLiteral("Gear"));
    studio.projectActions().startRename(gear);
    RenameSheet *sheet = window.sidebar.sheets()->renameSheet();
    QVERIFY(active(sheet));
    auto *field = sheet->findChild<QLineEdit *>();
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->text(), QStringLiteral("Gear"));
    QCOMPARE(field->placeholderText(), QStringLiteral("Gear"));
    // An untouched name leaves Rename disabled, unlike the new-model sheet, whose proposed name
    // can be confirmed at once.
    QVERIFY(!confirmOf(sheet)->isEnabled());

    typeInto(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(shownError(sheet), expected);
    QVERIFY(sheet->isVisible());
    // The id of this project is the path of its folder, so this asks the disk whether the folder
    // is still in place.
    QVERIFY(QFileInfo(gear.id).isDir());
    QCOMPARE(studio.projectActions().renaming(), gear);
}

// Three renames in a row: a name that differs by a trailing space, the unchanged name, and a new
// one. The first two must close the sheet and leave the folder alone, so the same project value
// can start each of them.
void TestLibrarySheets::renameSheetRenames()
{
    SidebarTest::Library setup;
    Studio &studio = setup.start({setup.project(QStringLiteral("Gear"))});
    LibraryModel &library = studio.library();
    Window window(studio);
    QVERIFY(QTest::qWaitForWindowActive(&window.sidebar));
    const Project gear = library.visibleProjects().first();
    studio.projectActions().startRename(gear);
    RenameSheet *sheet = window.sidebar.sheets()->renameSheet();
    QVERIFY(active(sheet));
    auto *field = sheet->findChild<QLineEdit *>();
    QVERIFY(WidgetTest::screenshot(*sheet, QStringLiteral("rename-sheet")));

    // One trailing space enables Rename; the core trims it back, so nothing moves.
    QTest::keyClicks(field, QStringLiteral(" "));
    QVERIFY(confirmOf(sheet)->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!window.sidebar.sheets()->renameSheet());
    QVERIFY(QFileInfo(gear.id).isDir());

    // Return with the name unchanged renames to the same name and closes.
    studio.projectActions().startRename(gear);
    sheet = window.sidebar.sheets()->renameSheet();
    QVERIFY(active(sheet));
    QTest::keyClick(sheet->findChild<QLineEdit *>(), Qt::Key_Return);
    QTRY_VERIFY(!window.sidebar.sheets()->renameSheet());

    // A new name moves the folder and the library follows it.
    studio.projectActions().startRename(gear);
    sheet = window.sidebar.sheets()->renameSheet();
    QVERIFY(active(sheet));
    field = sheet->findChild<QLineEdit *>();
    typeInto(field, QStringLiteral("Gear Train"));
    QTest::mouseClick(confirmOf(sheet), Qt::LeftButton);
    QTRY_VERIFY(!window.sidebar.sheets()->renameSheet());
    const QString moved
        = setup.home().path(QStringLiteral("Documents/Tolvan/Gear Train/src/main.scad"));
    QVERIFY(QFileInfo(moved).isFile());
    QVERIFY(!QFileInfo(gear.id).exists());
    // The moved path must replace the old one in the list; an entry left under the old path would
    // show as a second, missing project.
    QCOMPARE(library.imported(), QStringList {moved});
    QVERIFY(!studio.projectActions().renaming());
}

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// so its meta-object code has to be compiled together with it.
TOLVAN_WIDGET_TEST_MAIN(TestLibrarySheets)
#include "tst_librarysheets.moc"
