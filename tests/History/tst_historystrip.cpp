// The history strip over builds the real OpenSCAD made, on a real X server: the cards show
// their marks, a card dragged onto another stacks the two through the real drop, naming,
// noting, pinning, deleting and separating change the store on disk and are told to the views by
// the changed rows alone, the exports column lists the exported files, and the card of a
// restored build scrolls into view.

#include "StripFixture.h"

#include "App/History/CardText.h"
#include "App/History/ExportList.h"
#include "App/History/StackRow.h"
#include "App/History/ThumbnailCache.h"
#include "App/Studio/BuildExport.h"
#include "App/Studio/StagePaint.h"

#include "WexaCore/Library/RunDrag.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using StripTest::Strip;

// Each test makes its own Strip, and the indexes into s.made mean the same in all of them: 0 is
// the newest build, exported as STL; 1 is pinned and imported; 2 is a preview build with a note; 3
// and 4 share one stack. A change to the fixture's builds has to be carried through these indexes.
class TestHistoryStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsShowTheirMarks();
    void screenshots_data();
    void screenshots();
    void dragOfOneCardOntoAnotherStacksThem();
    void dropOfATextThatNamesNoBuildIsRefused();
    void namingTheSelectedCardStoresTheName();
    void menuItemsChangeTheStore();
    void aChangedBuildIsToldByItsOwnRow_data();
    void aChangedBuildIsToldByItsOwnRow();
    void noteTypedAndClickedAwayIsStored();
    void stackColumnNamesAndSeparates();
    void stackNameTypedAndClickedAwayIsStored();
    void restoredBuildScrollsIntoView();
    void exportedOnlyFiltersTheCards();
    void exportMarkStaysOnItsCard_data();
    void exportMarkStaysOnItsCard();
    void exportsListEachFileOnce_data();
    void exportsListEachFileOnce();
    void paintedBuildShowsItsNewThumbnail();
    void popoversOpenInsideTheWindow_data();
    void popoversOpenInsideTheWindow();
};

// Checks the cards through CardDelegate::face, which turns a card and the view's state into what
// is drawn, so no pixels are compared.
void TestHistoryStrip::cardsShowTheirMarks()
{
    Strip s;
    QVERIFY(s.make());
    // Five builds make four cards, because builds 3 and 4 share one. The count in the strip is of
    // builds, the row count below is of cards.
    QCOMPARE(s.strip->buildCount(), QStringLiteral("5"));
    QCOMPARE(s.strip->exportCount(), QStringLiteral("1"));
    QCOMPARE(s.cards().rowCount(), 4);
    QCOMPARE(s.strip->exportList().items().size(), 1);

    const auto face
        = [&](int row) { return CardDelegate::face(s.cards().card(row), s.view().state()); };
    const CardDelegate::Face exported = face(0);
    QCOMPARE(exported.marks.formats, QStringLiteral("STL"));
    QVERIFY(!exported.marks.pinned && !exported.note && !exported.stack);
    // The build has no name, so its title falls back to the time it was made.
    QCOMPARE(exported.title, CardText::time(s.made.at(0)));

    const CardDelegate::Face set = face(1);
    QVERIFY(set.marks.pinned);
    QVERIFY(set.marks.imported);
    QVERIFY(set.marks.formats.isEmpty());

    const CardDelegate::Face noted = face(2);
    QVERIFY(noted.note);
    QVERIFY(noted.marks.preview && !noted.marks.imported && !noted.marks.pinned);

    const CardDelegate::Face stack = face(3);
    QVERIFY(stack.stack);
    QCOMPARE(stack.count, 2);
    // A stack without a name is titled by its number of builds.
    QCOMPARE(stack.title, QStringLiteral("2 builds"));

    // The build on the stage is the newest: its card is the selected one.
    QVERIFY(exported.selected);
    QVERIFY(!stack.selected);

    // Help texts name what the marks stand for.
    const QString help = CardText::buildHelp(s.made.at(2), false, {});
    QVERIFY(help.contains(QStringLiteral("preview build: coarse, not exportable")));
    QVERIFY(help.contains(QStringLiteral("Thin walls")));
    QCOMPARE(CardText::stackHelp(s.cards().card(3)).split(QLatin1Char('\n')).size(), 4);

    // Only the cards in view asked for their thumbnails, and they were read.
    QVERIFY(QTest::qWaitFor([&] { return s.view().thumbnails().decoded() == 4; }));
}

void TestHistoryStrip::screenshots_data()
{
    WidgetTest::appearanceRows();
}

// Puts the strip into several passing states at once (hover, drop target, open name field) so that
// one picture per appearance shows them all.
void TestHistoryStrip::screenshots()
{
    QFETCH(Theme::Appearance, appearance);
    // The appearance is set before the strip is made, so its widgets are built under it. It is
    // global to the process, which is why the last line sets it back to light for the tests that
    // follow.
    Theme::setAppearance(appearance);
    Strip s;
    QVERIFY(s.make(QSize(760, 150)));
    // Four cards mean four decoded pictures. Taking the screenshot before they are read would make
    // its content depend on timing.
    QVERIFY(QTest::qWaitFor([&] { return s.view().thumbnails().decoded() == 4; }));
    // The third card is hovered, a build is dragged over the stack, the second is being named.
    QWidget *viewport = s.view().viewport();
    QTest::mouseMove(viewport, s.thumbCentre(s.cards().card(2).id));
    QMimeData data;
    // The drag is played by a single enter event sent to the viewport, not by a real drag. No drag
    // loop runs, so the drop target stays marked for as long as the screenshot needs it.
    data.setText(RunDrag::payload(s.made.at(0).id));
    QDragEnterEvent enter(
        s.thumbCentre(s.cards().card(3).id), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QCOMPARE(s.view().state().dropTarget, s.cards().card(3).id);
    s.view().startRenaming(s.cards().card(1).id);
    QTest::keyClicks(s.view().nameField(), QStringLiteral("Tall"));
    WidgetTest::settleForScreenshot();
    // The row's tag is part of the file name, so one appearance does not overwrite the picture of
    // another.
    const QString name = QStringLiteral("history-strip-") + QLatin1String(QTest::currentDataTag());
    QVERIFY(WidgetTest::screenshot(*s.strip, name));
    QDragLeaveEvent leave;
    // The leave event ends the pretended drag and Escape closes the name field, so the click on
    // the stack below starts from a strip with neither open.
    QApplication::sendEvent(viewport, &leave);
    QTest::keyClick(s.view().nameField(), Qt::Key_Escape);
    s.view().click(s.cards().card(3).id);
    QVERIFY(QTest::qWaitFor(
        [&] { return s.view().stackColumn() && s.view().stackColumn()->isVisible(); }));
    // The rows' thumbnails were read once each.
    QVERIFY(QTest::qWaitFor([&] { return s.view().thumbnails().decoded() == 5; }));
    // The count went from 4 to 5: the stack's card shows its cover alone, and the picture of its
    // second build is first read when the column opens with a row for each.
    WidgetTest::settleForScreenshot(20);
    QVERIFY(WidgetTest::screenshot(*s.view().stackColumn(), name + QStringLiteral("-stack")));
    s.view().stackColumn()->close();
    Theme::setAppearance(Theme::Appearance::light);
}

// Goes through the platform's own drag and drop, from the mouse press to the change in the store,
// where the other drop tests send the events themselves.
void TestHistoryStrip::dragOfOneCardOntoAnotherStacksThem()
{
    Strip s;
    QVERIFY(s.make());
    const Run moved = s.made.at(0);
    const Run target = s.made.at(2);
    QWidget *viewport = s.view().viewport();
    const QPoint from = s.thumbCentre(s.cardOf(moved));
    const QPoint to = s.thumbCentre(s.cardOf(target));

    // The platform's drag runs its own loop from the first move; the rest of the gesture comes
    // from inside it.
    bool released = false;
    bool hovered = false;
    // The timer has to be started before the press: the move that begins the drag may not return
    // until the drag is over, so nothing after it could move or release the mouse.
    QTimer::singleShot(100, viewport, [&] {
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        // The result goes into a flag and is checked after the drag. A QVERIFY that failed in here
        // would leave just the lambda, with the button still down and the drag still waiting for
        // its release.
        hovered = QTest::qWaitFor([&] { return s.view().state().dropTarget == s.cardOf(target); });
        // The last move and the release share one point, a pixel beside the centre and still on
        // the target card.
        QTest::mouseMove(viewport, to + QPoint(1, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to + QPoint(1, 0));
        released = true;
    });
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A press becomes a drag once the mouse has gone the platform's start distance. With a
    // distance of 10 this move covers 14 pixels, safely past it.
    QTest::mouseMove(viewport, from + QPoint(QApplication::startDragDistance() + 4, 0));
    // Waits for the flag instead of relying on the move having blocked, so the checks run after
    // the release on either kind of platform.
    QVERIFY(QTest::qWaitFor([&] { return released; }));
    QVERIFY(hovered);

    // Four cards become three, as two single cards are now one stack.
    QVERIFY(QTest::qWaitFor([&] { return s.cards().rowCount() == 3; }));
    const std::optional<Run> a = s.stored(moved.id);
    const std::optional<Run> b = s.stored(target.id);
    QVERIFY(a && b);
    // Checked before the comparison, since two empty optionals are equal and would pass it with
    // nothing stacked.
    QVERIFY(a->stack.has_value());
    QCOMPARE(a->stack, b->stack);
    // The stack stands in the first row, as it now holds the newest build, which had that row
    // before the drag.
    QVERIFY(s.cards().card(0).isStack());
    QCOMPARE(s.cards().card(0).runs.size(), 2);
    QVERIFY(s.view().state().dropTarget.isEmpty());
}

// Tries a text with no run prefix and one with the prefix and a well-formed id that was created
// just now, so no build can have it. The first tests the parsing, the second the lookup.
void TestHistoryStrip::dropOfATextThatNamesNoBuildIsRefused()
{
    Strip s;
    QVERIFY(s.make());
    for (const QString &text : {QStringLiteral("hello"),
             QStringLiteral("run:") + QUuid::createUuid().toString(QUuid::WithoutBraces)}) {
        QMimeData data;
        data.setText(text);
        const QPoint at = s.thumbCentre(s.cards().card(0).id);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(s.view().viewport(), &enter);
        // The enter event is accepted for both texts and marks the card. The refusal comes with
        // the drop, where the text is matched to a build.
        QVERIFY(enter.isAccepted());
        QCOMPARE(s.view().state().dropTarget, s.cards().card(0).id);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(s.view().viewport(), &drop);
        QVERIFY2(!drop.isAccepted(), qPrintable(text));
        // A refused drop has to clear the mark too, or the card would go on looking like a target
        // with no drag under way.
        QVERIFY(s.view().state().dropTarget.isEmpty());
    }
    QCOMPARE(s.cards().rowCount(), 4);
}

// Follows one build through three edits: a name committed with Return, one dropped with Escape,
// and an empty one that removes the name.
void TestHistoryStrip::namingTheSelectedCardStoresTheName()
{
    Strip s;
    QVERIFY(s.make());
    const Run run = s.made.at(2);
    QWidget *viewport = s.view().viewport();
    // The first click restores the build, the second names it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, s.thumbCentre(s.cardOf(run)));
    // A click names a card once its build is the one on the stage, so the restore has to be
    // through before the second click. Until then that click would be another first one.
    QVERIFY(QTest::qWaitFor(
        [&] { return s.kept.model().currentRun() && s.kept.model().currentRun()->id == run.id; }));
    QVERIFY(s.kept.settled());
    // The first click must not open the field as well as restore the build.
    QVERIFY(!s.view().nameField());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, s.thumbCentre(s.cardOf(run)));
    QVERIFY(s.view().nameField());
    // Focus is waited for before typing, because losing it also ends an edit.
    QVERIFY(QTest::qWaitFor([&] { return s.view().nameField()->hasFocus(); }));
    QCOMPARE(s.view().nameField()->text(), QString());
    // Further clicks while naming do nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, s.thumbCentre(s.cardOf(run)));
    QVERIFY(s.view().nameField() && !s.view().nameField()->ended());
    // The spaces around the text are typed on purpose: the stored name is expected without them,
    // while the one inside stays.
    QTest::keyClicks(s.view().nameField(), QStringLiteral("  Thin lid  "));
    QTest::keyClick(s.view().nameField(), Qt::Key_Return);
    // Ending the edit and removing the field are two steps, so its going is waited for. The store
    // is then polled as well, since the write need not be done by that time.
    QVERIFY(QTest::qWaitFor([&] { return !s.view().nameField(); }));
    QTRY_COMPARE(s.stored(run.id)->name, QStringLiteral("Thin lid"));
    // The row is looked up anew on each try, so the check follows the build and not a fixed
    // position.
    QTRY_COMPARE(
        CardDelegate::face(s.cards().card(s.cards().rowHolding(run.id)), s.view().state()).title,
        QStringLiteral("Thin lid"));

    // Escape leaves the name as stored.
    s.view().startRenaming(s.cardOf(run));
    QTest::keyClicks(s.view().nameField(), QStringLiteral("Other"));
    QTest::keyClick(s.view().nameField(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return !s.view().nameField(); }));
    QTRY_COMPARE(s.stored(run.id)->name, QStringLiteral("Thin lid"));

    // An empty name shows the time again.
    s.view().startRenaming(s.cardOf(run));
    s.view().nameField()->clear();
    // Committing an empty field stores no name at all, std::nullopt, and not a name of length
    // zero. The title can then fall back to the time.
    QTest::keyClick(s.view().nameField(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !s.view().nameField(); }));
    QTRY_COMPARE(s.stored(run.id)->name, std::nullopt);
}

// Works through the menus of a build and of a stack in one strip, so each step starts from the
// store as the step before left it.
void TestHistoryStrip::menuItemsChangeTheStore()
{
    Strip s;
    QVERIFY(s.make());
    QWidget *viewport = s.view().viewport();
    // These are copies from when the strip was made and do not follow later changes. They serve
    // for their ids and for the path compared at the end; the present state is read with
    // s.stored().
    const Run exported = s.made.at(0);
    const Run set = s.made.at(1);

    // Items are found by their visible text, so a changed label in the menu has to be changed here
    // too. The text also follows the build's state, as in Pin against Unpin.
    QMenu *menu = StripTest::menuAt(viewport, s.thumbCentre(s.cardOf(exported)));
    QVERIFY(menu);
    QVERIFY(StripTest::item(menu, QStringLiteral("Export 3MF…"))->isEnabled());
    // The build on the stage offers its paint.
    QVERIFY(StripTest::item(menu, QStringLiteral("Copy Paint")));
    QVERIFY(StripTest::choose(menu, QStringLiteral("Pin")));
    QTRY_VERIFY(s.stored(exported.id)->pinned);

    menu = StripTest::menuAt(viewport, s.thumbCentre(s.cardOf(set)));
    // Two ways of not offering something: the STL export is listed but disabled, with the reason
    // in its label, while Copy Paint is left out of the menu entirely, so the lookup gives null.
    QVERIFY(!StripTest::item(menu, QStringLiteral("Export STL… (no colour)"))->isEnabled());
    QVERIFY(!StripTest::item(menu, QStringLiteral("Copy Paint")));
    QVERIFY(StripTest::choose(menu, QStringLiteral("Unpin")));
    QTRY_VERIFY(!s.stored(set.id)->pinned);

    menu = StripTest::menuAt(viewport, s.thumbCentre(s.cardOf(set)));
    QVERIFY(StripTest::choose(menu, QStringLiteral("Delete")));
    // For a deleted build s.stored() gives an empty optional.
    QTRY_VERIFY(!s.stored(set.id));
    QTRY_COMPARE(s.cards().rowCount(), 3);

    // Taken after the deletion: the stack was in row 3 and has moved up to row 2, the last of
    // three.
    const QString stack = s.cards().card(s.cards().rowCount() - 1).id;
    menu = StripTest::menuAt(viewport, s.thumbCentre(stack));
    QVERIFY(StripTest::item(menu, QStringLiteral("Export 3MF, one plate per build…"))->isEnabled());
    QVERIFY(StripTest::choose(menu, QStringLiteral("Separate the builds")));
    QTRY_VERIFY(!s.stored(s.made.at(3).id)->stack);
    QTRY_VERIFY(!s.stored(s.made.at(4).id)->stack);
    // Three cards become four: builds 0 and 2 keep theirs, and builds 3 and 4 get one each.
    QTRY_COMPARE(s.cards().rowCount(), 4);

    QString revealed;
    connect(s.strip.get(), &HistoryStrip::revealRequested,
        [&](const QString &path) { revealed = path; });
    menu = StripTest::menuAt(viewport, s.thumbCentre(s.cardOf(exported)));
    QVERIFY(StripTest::choose(menu, QStringLiteral("Show in File Manager")));
    // Compared with no wait, so the signal has to be sent while the item is being chosen. The
    // strip asks for the path to be shown by this signal.
    QCOMPARE(revealed, exported.exports.last().path);
}

void TestHistoryStrip::aChangedBuildIsToldByItsOwnRow_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("removed");
    // The exported build also has a row in the exports column.
    QTest::newRow("pin") << 0 << QStringLiteral("Pin") << false;
    QTest::newRow("unpin") << 1 << QStringLiteral("Unpin") << false;
    QTest::newRow("delete") << 2 << QStringLiteral("Delete") << true;
    QTest::newRow("delete exported") << 0 << QStringLiteral("Delete") << true;
}

// Counts the signals of both models over one menu action. Views keep their scroll position,
// selection and open editors through a row change or removal, but not through a reset, so a reset
// fails the test even if the rows end up right.
void TestHistoryStrip::aChangedBuildIsToldByItsOwnRow()
{
    QFETCH(int, build);
    QFETCH(QString, item);
    QFETCH(bool, removed);
    Strip s;
    QVERIFY(s.make());
    const Run run = s.made.at(build);
    // Noted before the action, as a deleted build has no row to look up afterwards.
    const int row = s.cards().rowHolding(run.id);
    const qsizetype cards = s.cards().rowCount();
    QAbstractItemModel *exports = s.strip->exportList().model();
    const int exportRows = exports->rowCount();
    // The spies are made after the strip is filled, so the signals of loading it are not counted.
    QSignalSpy reset(&s.cards(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&s.cards(), &QAbstractItemModel::dataChanged);
    QSignalSpy gone(&s.cards(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy added(&s.cards(), &QAbstractItemModel::rowsInserted);
    QSignalSpy exportsReset(exports, &QAbstractItemModel::modelReset);
    QSignalSpy exportsChanged(exports, &QAbstractItemModel::dataChanged);
    QSignalSpy exportsGone(exports, &QAbstractItemModel::rowsRemoved);

    QVERIFY(StripTest::choose(
        StripTest::menuAt(s.view().viewport(), s.thumbCentre(s.cardOf(run))), item));
    // Waits for the model to change, not the store. For a pin, the cover's flag has to differ from
    // the copy taken at the start: in the unpin row run.pinned is true, so this waits for false.
    QTRY_VERIFY(
        removed ? s.cards().rowCount() < cards : s.cards().card(row).cover().pinned != run.pinned);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(added.size(), 0);
    QCOMPARE(exportsReset.size(), 0);
    QCOMPARE(s.cards().rowCount(), removed ? cards - 1 : cards);
    if (removed) {
        QCOMPARE(changed.size(), 0);
        QCOMPARE(gone.size(), 1);
        // rowsRemoved carries the parent, the first row and the last row. Equal first and last
        // rows mean that one row went.
        QCOMPARE(gone.at(0).at(1).toInt(), row);
        QCOMPARE(gone.at(0).at(2).toInt(), row);
        // A build that is on no card gives an empty card id.
        QCOMPARE(s.cardOf(run), QString());
    } else {
        QCOMPARE(gone.size(), 0);
        QCOMPARE(changed.size(), 1);
        // dataChanged carries the top left and bottom right index. Both in the same row mean that
        // the neighbours were not repainted.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), row);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), row);
    }
    // The exports column tells of the exported build's own row alone.
    const bool exported = run.isExported();
    // Pinning build 0 gives one change in this column and no removal; deleting it takes the column
    // from one row to none. For builds 1 and 2, which were not exported, the column must stay
    // silent.
    QCOMPARE(exports->rowCount(), removed && exported ? exportRows - 1 : exportRows);
    QCOMPARE(exportsGone.size(), removed && exported ? 1 : 0);
    QCOMPARE(exportsChanged.size(), !removed && exported ? 1 : 0);
}

// Edits one build's note three times: a click outside and Return store the text, Escape drops it.
// Each round starts from what the one before left in the store.
void TestHistoryStrip::noteTypedAndClickedAwayIsStored()
{
    Strip s;
    QVERIFY(s.make());
    const Run run = s.made.at(0);
    QMenu *menu = StripTest::menuAt(s.view().viewport(), s.thumbCentre(s.cardOf(run)));
    QVERIFY(StripTest::choose(menu, QStringLiteral("Note…")));
    // The popover deletes itself once closed. The QPointer turns null at that moment, which is how
    // the test knows that the edit is over.
    QPointer<NotePopover> popover = s.view().notePopover();
    QVERIFY(popover);
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    QVERIFY(QTest::qWaitFor([&] { return popover->editor()->hasFocus(); }));
    QTest::keyClicks(popover->editor(), QStringLiteral("Print in PETG"));
    // While a popup is open, Qt hands it the presses made outside it. The click is therefore sent
    // to the popover itself, at a point near the strip's top right corner mapped into the
    // popover's coordinates.
    QTest::mouseClick(popover, Qt::LeftButton, {},
        popover->mapFromGlobal(s.strip->mapToGlobal(QPoint(s.strip->width() - 5, 5))));
    QVERIFY(QTest::qWaitFor([&] { return popover.isNull(); }));
    QTRY_COMPARE(s.stored(run.id)->note, QStringLiteral("Print in PETG"));
    QTRY_VERIFY(CardDelegate::face(s.cards().card(0), s.view().state()).note);

    // Escape keeps the stored note.
    s.view().startNote(s.cardOf(run));
    popover = s.view().notePopover();
    QVERIFY(QTest::qWaitFor([&] { return popover->editor()->hasFocus(); }));
    // The editor opens with the stored note, so text typed next is an edit of it and not a new
    // note.
    QCOMPARE(popover->editor()->toPlainText(), QStringLiteral("Print in PETG"));
    QTest::keyClicks(popover->editor(), QStringLiteral(" or PLA"));
    QTest::keyClick(popover->editor(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return popover.isNull(); }));
    QTRY_COMPARE(s.stored(run.id)->note, QStringLiteral("Print in PETG"));

    // An empty note clears it.
    s.view().startNote(s.cardOf(run));
    popover = s.view().notePopover();
    QVERIFY(QTest::qWaitFor([&] { return popover->editor()->hasFocus(); }));
    popover->editor()->clear();
    QTest::keyClick(popover->editor(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return popover.isNull(); }));
    // As with names, an emptied note is stored as none and not as an empty text.
    QTRY_COMPARE(s.stored(run.id)->note, std::nullopt);
}

void TestHistoryStrip::stackColumnNamesAndSeparates()
{
    Strip s;
    QVERIFY(s.make());
    const QString stack = s.cards().card(3).id;
    QTest::mouseClick(s.view().viewport(), Qt::LeftButton, {}, s.thumbCentre(stack));
    QPointer<StackColumn> column = s.view().stackColumn();
    QVERIFY(column);
    QVERIFY(QTest::qWaitForWindowExposed(column));
    // One row for each build in the stack, in the order of the builds: row 0 is build 3 and row 1
    // is build 4.
    QCOMPARE(column->rows().size(), 2);
    QCOMPARE(column->title(), QStringLiteral("2 builds"));

    column->startNaming();
    QVERIFY(
        QTest::qWaitFor([&] { return column->nameField() && column->nameField()->hasFocus(); }));
    QTest::keyClicks(column->nameField(), QStringLiteral("Widths"));
    QTest::keyClick(column->nameField(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return column->title() == QStringLiteral("Widths"); }));
    // The name is kept on the builds themselves, so naming a stack has to write to both. A build
    // left out would disagree with the other about the name of the stack they share.
    QTRY_COMPARE(s.stored(s.made.at(3).id)->stackName, QStringLiteral("Widths"));
    QTRY_COMPARE(s.stored(s.made.at(4).id)->stackName, QStringLiteral("Widths"));
    QTRY_COMPARE(
        CardDelegate::face(s.cards().card(3), s.view().state()).title, QStringLiteral("Widths"));

    // A click on a row restores its build; the card then shows as selected.
    StackRow *row = column->rows().at(1);
    // The row is used again after this click, for its menu. The column therefore has to stay open
    // and keep its row widgets while the restored build becomes the current one.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 10, row->height() / 2));
    QVERIFY(QTest::qWaitFor([&] {
        return s.kept.model().currentRun() && s.kept.model().currentRun()->id == s.made.at(4).id;
    }));
    // The restored build is not the cover. A stack counts as selected when any build in it is the
    // current one.
    QTRY_VERIFY(CardDelegate::face(s.cards().card(3), s.view().state()).selected);

    // Removing one of two takes both out: the stack and its column go.
    QMenu *menu = StripTest::menuAt(row, QPoint(10, 10));
    // A stack needs two builds, so the one left behind loses its stack as well. The four cards
    // become five, one for each build.
    QVERIFY(StripTest::choose(menu, QStringLiteral("Remove from the stack")));
    QVERIFY(QTest::qWaitFor([&] { return column.isNull(); }));
    QTRY_VERIFY(!s.stored(s.made.at(3).id)->stack);
    QTRY_VERIFY(!s.stored(s.made.at(4).id)->stack);
    QTRY_COMPARE(s.cards().rowCount(), 5);
}

// The name field sits inside a popup that closes on a click elsewhere. The typed name has to be
// handed on before the column takes the field away with it.
void TestHistoryStrip::stackNameTypedAndClickedAwayIsStored()
{
    Strip s;
    QVERIFY(s.make());
    s.view().click(s.cards().card(3).id);
    QPointer<StackColumn> column = s.view().stackColumn();
    QVERIFY(column);
    QVERIFY(QTest::qWaitForWindowExposed(column));
    column->startNaming();
    QVERIFY(
        QTest::qWaitFor([&] { return column->nameField() && column->nameField()->hasFocus(); }));
    QTest::keyClicks(column->nameField(), QStringLiteral("Lids"));
    // The point is near the strip's bottom left corner, outside the column. It is mapped into the
    // column's coordinates because the open popup is what receives the press.
    QTest::mouseClick(column, Qt::LeftButton, {},
        column->mapFromGlobal(s.strip->mapToGlobal(QPoint(5, s.strip->height() - 5))));
    QVERIFY(QTest::qWaitFor([&] { return column.isNull(); }));
    QTRY_COMPARE(s.stored(s.made.at(3).id)->stackName, QStringLiteral("Lids"));
    QTRY_COMPARE(
        CardDelegate::face(s.cards().card(3), s.view().state()).title, QStringLiteral("Lids"));
}

void TestHistoryStrip::restoredBuildScrollsIntoView()
{
    Strip s;
    // Room for about two cards.
    QVERIFY(s.make(QSize(HistoryStrip::exportsWidth + 220, 150)));
    QScrollBar *bar = s.view().horizontalScrollBar();
    QCOMPARE(bar->value(), 0);
    QVERIFY(CardDelegate::face(s.cards().card(0), s.view().state()).selected);
    const Run oldest = s.made.at(4);
    const QString stack = s.cardOf(oldest);
    // The test means something only if the stack starts out of view, at least in part. In a wider
    // strip it would pass with no scrolling.
    QVERIFY(!s.view().viewport()->rect().contains(s.view().cardRect(stack)));

    s.kept.model().restore(oldest);
    QVERIFY(QTest::qWaitFor([&] {
        const QRect card = s.view().cardRect(stack);
        // Card rectangles are in viewport coordinates and move with the scrolling. In a viewport
        // 220 wide the middle is 110, so a card centre from 109 to 111 passes, which allows for
        // rounding. A card near the end cannot reach the middle; there it is enough that the bar
        // is at its maximum and the card wholly visible.
        return std::abs(card.center().x() - s.view().viewport()->width() / 2) <= 1
            || (bar->value() == bar->maximum() && s.view().viewport()->rect().contains(card));
    }));
    const int shown = s.cards().rowHolding(oldest.id);
    QCOMPARE(s.cards().card(shown).id, stack);
    QVERIFY(CardDelegate::face(s.cards().card(shown), s.view().state()).selected);
    // The first restore has to be finished before the bar's position is noted, or its own
    // scrolling could be taken for that of the second.
    QVERIFY(s.kept.settled());

    // Another build of the same stack does not scroll.
    const int at = bar->value();
    s.kept.model().restore(s.made.at(3));
    QVERIFY(StudioTest::ended(s.kept.studio->tasks().mesh));
    // Delivers the events still queued, so that a scroll asked for by the restore would have begun
    // by now.
    QCoreApplication::processEvents();
    // Found by its type alone among the view's children, so the scroll animation has to stay a
    // child of the view.
    const auto *scroll = s.view().findChild<QVariantAnimation *>();
    QVERIFY(scroll);
    // The state is checked along with the bar's value, as an animation that has just started may
    // not have moved the bar yet.
    QCOMPARE(scroll->state(), QAbstractAnimation::Stopped);
    QCOMPARE(bar->value(), at);
}

void TestHistoryStrip::exportMarkStaysOnItsCard_data()
{
    // The strip's height, which sets the cards' side, and the build exported: 3, the cover of
    // the stack, or 2, a build of its own.
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("build");
    // Whether the mark shows at all; where it does, the cards here have room for its arrow only.
    QTest::addColumn<bool>("shown");
    QTest::newRow("a stack's cover, the strip at its usual height") << 150 << 3 << true;
    // A stack draws its cover in a smaller square than a lone build gets, and the count takes part
    // of it. At this height no room is left for the arrow, while the lone build in the next row
    // still has some.
    QTest::newRow("a stack's cover, the strip at its lowest") << 80 << 3 << false;
    QTest::newRow("a build's card, the strip at its lowest") << 80 << 2 << true;
}

// A build exported as 3MF and STL marks its card with both names where they fit, else with the
// arrow alone: the mark stays on the thumbnail and clear of a stack's count.
void TestHistoryStrip::exportMarkStaysOnItsCard()
{
    QFETCH(int, height);
    QFETCH(int, build);
    QFETCH(bool, shown);
    Strip s;
    QVERIFY(s.make(QSize(900, height)));
    Run exported = s.made.at(build);
    exported.exports.append({QDateTime::currentDateTimeUtc(), QStringLiteral("3mf"),
        s.kept.home.path(QStringLiteral("out.3mf"))});
    exported.exports.append({QDateTime::currentDateTimeUtc(), QStringLiteral("stl"),
        s.kept.home.path(QStringLiteral("out.stl"))});
    // Written through a second RunStore on the same folder, so the model hears nothing of it. The
    // reload below is what brings the new exports to the cards.
    RunStore(s.kept.studio->store().root()).update(exported);
    s.kept.model().reloadRuns();
    const QString card = s.cardOf(exported);
    const int row = s.cards().rowHolding(exported.id);
    // Builds 2 and 3 had no exports before, so the mark names just the two added here, in the
    // order they were added.
    QTRY_COMPARE(CardDelegate::face(s.cards().card(row), s.view().state()).marks.formats,
        QStringLiteral("3MF·STL"));
    const CardDelegate::Face face = CardDelegate::face(s.cards().card(row), s.view().state());
    QCOMPARE(face.stack, build == 3);
    // The square the mark must stay in is worked out the way the card is laid out: the card's
    // rectangle, then its thumbnail, then for a stack the smaller cover within that.
    QRectF square = CardDelegate::thumbRect(s.view().cardRect(card), s.view().side());
    if (face.stack)
        square = CardDelegate::coverRect(square);
    const QRectF mark = RunThumb::exportMarkRect(square, face.marks);
    // An empty rectangle stands for a mark that is not drawn. The checks on its shape and place
    // let that case pass, since there is nothing to measure.
    QCOMPARE(!mark.isEmpty(), shown);
    // The arrow alone: hardly wider than tall.
    QVERIFY(!shown || mark.width() < 2 * mark.height());
    QVERIFY2(!shown || square.contains(mark),
        qPrintable(QStringLiteral("mark from %1 to %2, thumbnail from %3 to %4")
                       .arg(mark.left())
                       .arg(mark.right())
                       .arg(square.left())
                       .arg(square.right())));
    // For a lone build the count's rectangle is empty and this holds by itself. It tells something
    // for a stack, whose cover carries both the mark and the count.
    QVERIFY(!mark.intersects(RunThumb::countRect(square, face.marks)));
    QCOMPARE(RunThumb::countRect(square, face.marks).isEmpty(), !face.stack);
    WidgetTest::settleForScreenshot();
    QVERIFY(WidgetTest::screenshot(
        *s.strip, QStringLiteral("history-export-mark-%1-%2").arg(height).arg(build)));
}

void TestHistoryStrip::exportsListEachFileOnce_data()
{
    // Which builds of the strip one file was written from, as a stack's 3MF keeps it on each.
    QTest::addColumn<QList<int>>("builds");
    QTest::newRow("a stack's 3MF of both its builds") << QList<int> {3, 4};
}

// One file written from several builds leaves a record on each of them. The exports column has to
// fold those into a single entry by the file.
void TestHistoryStrip::exportsListEachFileOnce()
{
    QFETCH(QList<int>, builds);
    Strip s;
    QVERIFY(s.make());
    QCOMPARE(s.strip->exportCount(), QStringLiteral("1"));
    QList<Run> from;
    for (int build : builds)
        from.append(s.made.at(build));
    const QString file = s.kept.home.path(QStringLiteral("stack.3mf"));
    BuildExport &exports = s.kept.studio->buildExport();
    // The returned value is kept in a local for the rest of the function, while the records it
    // stands for are waited for.
    const auto keeping = exports.keepRecords(from, QStringLiteral("3mf"), {file});
    // All the builds must have their record on disk first. Checking the column after the first of
    // them would not show whether the second adds a duplicate.
    QTRY_VERIFY(std::all_of(from.cbegin(), from.cend(), [&](const Run &run) {
        const std::optional<Run> kept = s.stored(run.id);
        return kept && !kept->exports.isEmpty();
    }));
    // Two entries and not three: the STL that build 0 came with, and the one 3MF that both builds
    // of the stack refer to.
    QTRY_COMPARE(s.strip->exportList().items().size(), qsizetype(2));
    QCOMPARE(s.strip->exportCount(), QStringLiteral("2"));
    // The newest export comes first, and a shared file is listed under the first of the builds it
    // was written from, here build 3.
    QCOMPARE(s.strip->exportList().items().constFirst().record.path, file);
    QCOMPARE(s.strip->exportList().items().constFirst().run.id, from.constFirst().id);
}

void TestHistoryStrip::exportedOnlyFiltersTheCards()
{
    Strip s;
    QVERIFY(s.make());
    s.strip->exportedOnlyToggle().click();
    // The toggle sets the filter on the history, which the cards and the build count then follow:
    // from five builds to the one that was exported.
    QVERIFY(s.kept.history().exportedOnly());
    QCOMPARE(s.strip->buildCount(), QStringLiteral("1"));
    QCOMPARE(s.cards().rowCount(), 1);
    // The exports column lists every export whatever the filter.
    QCOMPARE(s.strip->exportCount(), QStringLiteral("1"));
    s.kept.history().remove(s.made.at(0));
    // Four builds are still in the store, but none of them was exported. The empty state follows
    // the filtered list, not the store.
    QTRY_VERIFY(s.strip->showsEmptyBuilds());
    QVERIFY(s.strip->showsEmptyExports());
    QCOMPARE(s.strip->buildCount(), QStringLiteral("0"));
}

// The thumbnail is drawn again under the same file name. A cache that goes by name alone would
// keep showing the old picture, which is what this test guards against.
void TestHistoryStrip::paintedBuildShowsItsNewThumbnail()
{
    Strip s;
    QVERIFY(s.make());
    // Without this wait the cache might hold no picture yet, and the one to compare against is
    // read straight from it below.
    QVERIFY(QTest::qWaitFor([&] { return s.view().thumbnails().decoded() == 4; }));
    const Run painted = *s.kept.model().currentRun();
    const QString file = s.kept.studio->store().thumbnailURL(painted);
    const QImage before = *s.view().thumbnails().cached(file);
    QVERIFY(!before.isNull());

    // The whole build in one colour, as a bucket fill on the stage does.
    StagePaint &tools = s.kept.studio->stagePaint();
    // The regions to paint are worked out in the background. They have to be there before paint()
    // is called, so the test waits for the end and checks that they exist.
    tools.preparePaint();
    QVERIFY(QTest::qWaitFor([&] { return !tools.paintPreparing(); }));
    QVERIFY(tools.paintRegions());
    tools.setPaintMode(PaintMode::solid);
    tools.setPaintColour(RGB {217, 43, 43});
    tools.paint(0);

    // The card shows the picture drawn with the paint, without a scroll or a reopen.
    QVERIFY(QTest::qWaitFor([&] {
        const std::optional<QImage> shown = s.view().thumbnails().cached(file);
        // While the file is being read again the cache may have no entry or a null image. Neither
        // counts as the new picture.
        return shown && !shown->isNull() && *shown != before;
    }));
    QVERIFY(WidgetTest::screenshot(*s.strip, QStringLiteral("history-strip-painted")));
}

void TestHistoryStrip::popoversOpenInsideTheWindow_data()
{
    QTest::addColumn<bool>("stack");
    QTest::newRow("note") << false;
    QTest::newRow("open stack") << true;
}

void TestHistoryStrip::popoversOpenInsideTheWindow()
{
    QFETCH(bool, stack);
    Strip s;
    QVERIFY(s.make());
    // The fixture's own strip is dropped and its models are used again for a strip inside a taller
    // window. Two strips at once would both answer to the same models.
    s.strip.reset();
    // A strip at the foot of a taller window, as the main window holds it, with room on the
    // screen below the window.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // The stretch takes up the spare height and pushes the strip to the foot of the window.
    column->addStretch(1);
    auto *strip = new HistoryStrip(s.models(), &window);
    strip->setFixedHeight(150);
    column->addWidget(strip);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // At least 200 pixels stay free below the window: a screen 1080 high gives a window of 500,
    // one of 600 gives 400. A popover placed by the screen's limits alone would open down there,
    // outside the window, and fail the test.
    window.setGeometry(screen.left(), screen.top(), std::min(900, screen.width()),
        std::min(500, screen.height() - 200));
    QVERIFY(WidgetTest::activate(window));

    CardView &view = strip->cardView();
    const Run &run = stack ? s.made.at(4) : s.made.at(2);
    // The id is taken from the new strip's view, whose cards are the ones clicked here.
    const QString cardId = view.cards().card(view.cards().rowHolding(run.id)).id;
    QWidget *popover = nullptr;
    if (stack) {
        view.click(cardId);
        QVERIFY(QTest::qWaitFor([&] { return view.stackColumn(); }));
        popover = view.stackColumn();
    } else {
        view.startNote(cardId);
        popover = view.notePopover();
    }
    QVERIFY(popover);
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    // Turned into screen coordinates, because the popover's frame and the window's geometry are
    // given in those.
    const QRect card(view.viewport()->mapToGlobal(view.cardRect(cardId).topLeft()),
        view.cardRect(cardId).size());
    const QRect shown = popover->frameGeometry();
    QVERIFY2(window.geometry().contains(shown),
        qPrintable(QStringLiteral("%1,%2 %3×%4 outside the window")
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())));
    // No room below the card inside the window: it opens above.
    QVERIFY(shown.bottom() < card.top());
    // The popover is a window of its own: the screen shows it over the strip's window.
    const QRect area = window.geometry();
    QVERIFY(QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(WidgetTest::screenshotFolder() + QStringLiteral("/history-strip-popover-")
                    + QLatin1String(QTest::currentDataTag()) + QStringLiteral(".png")));
    // Closed here, while the window and the strip it belongs to are still alive.
    popover->close();
}

// The include that follows brings in the generated meta-object code. It is needed because the
// Q_OBJECT class is declared in this .cpp and not in a header.
TOLVAN_WIDGET_TEST_MAIN(TestHistoryStrip)
#include "tst_historystrip.moc"
