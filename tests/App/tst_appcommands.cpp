// The application as a user meets it: started as main() starts it, over the real OpenSCAD, each
// command of the menus and the toolbar clicked where it is enabled, and what it does seen in
// the window, in a dialog it puts up, on the clipboard or in a file a peer program reads back.

#include "AppSession.h"
#include "WidgetTest.h"

#include "../Meshes/PeerPrograms.h"
#include "../Stage/StagePicture.h"

#include "App/Editor/ConflictSheet.h"
#include "App/Editor/ScriptTextView.h"
#include "App/History/BatchSheet.h"
#include "App/History/CardView.h"
#include "App/History/NameField.h"
#include "App/History/NotePopover.h"
#include "App/Inspector/BuildButton.h"
#include "App/Inspector/SavePopover.h"
#include "App/Printing/ExportSheet.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Sidebar/NewModelSheet.h"
#include "App/Stage/Empty.h"
#include "App/Stage/LockSwitch.h"
#include "App/Stage/MeasureBar.h"
#include "App/Stage/PaintBar.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/QuickLookOverlay.h"
#include "App/Stage/Stage.h"
#include "App/Window/MainLayout.h"
#include "App/Window/MainPanes.h"
#include "App/Window/StatusPill.h"
#include "App/Window/WindowActions.h"

#include "WexaCore/Builds/OpenSCADRelease.h"
#include "WexaCore/Meshes/ZipArchive.h"
#include "WexaCore/Printing/Slicer.h"
#include "WexaCore/Support/Json.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

#include <map>

using namespace AppTest;
using C = WindowActions::Command;

namespace {

// The commands by their enumerator, for the rows' names.
constexpr const char *commandNames[]
    = {"newModel", "openScript", "saveScript", "preferences", "quit", "undo", "redo", "cut", "copy",
        "paste", "selectAll", "toggleSidebar", "parameters", "chat", "source", "move", "rotate",
        "measure", "paint", "clearMeasurement", "previewQuality", "build", "batch", "previousBuild",
        "nextBuild", "frame", "renameBuild", "copyTimings", "copyPaint", "pastePaint", "erasePaint",
        "exportSTL", "export3MF", "website", "exportMenu", "sendMenu"};
static_assert(std::size(commandNames) == WindowActions::commandCount);

double distance(const PreviewView &view)
{
    const Camera camera = view.camera();
    return (camera.position - camera.target).length();
}

// How a command is reached: its item in the menu bar or its button on the toolbar.
enum class Via { menu, toolbar };

struct Session
{
    AppSession home;
    QString script;
    QString other;

    // What a row notes before its click, to compare with after.
    qsizetype runsBefore = 0;
    double distanceBefore = 0;

    Studio &studio() { return home.studio(); }
    MainWindow &window() { return home.window(); }
    QAction *action(C command) { return window().actions().action(command); }
    const MainPanes &panes() { return window().layoutOfPanes().panes(); }
    ScriptTextView *editor() { return window().findChild<ScriptTextView *>(); }
    qsizetype runs() { return studio().builds().runs().size(); }
    // The final build of the script, pressed as the Build command does, and shown.
    bool builtFinal()
    {
        studio().builds().build(false);
        return home.settled() && QTest::qWaitFor([&] {
            const std::optional<Run> &run = studio().builds().currentRun();
            return run && run->isExportable() && studio().builds().mesh();
        });
    }
    // How many builds the newest card's stack holds; 0 when the newest build is on its own.
    qsizetype stacked()
    {
        const QList<Run> &all = studio().builds().runs();
        if (all.isEmpty() || !all.constFirst().stack)
            return 0;
        return std::count_if(all.cbegin(), all.cend(),
            [&](const Run &run) { return run.stack == all.constFirst().stack; });
    }
    // A second build of other values after the first, the newer one shown.
    bool twoBuilds()
    {
        if (!builtFinal())
            return false;
        studio().parameters().set(QStringLiteral("width"), ParamValue::number(35));
        return builtFinal() && runs() == 2;
    }
    // Hand paint all over the shown build, so the paint commands have something to act on.
    bool painted()
    {
        StageTools &tools = studio().stageTools();
        if (tools.stageTool() != StageTool::paint)
            tools.toggle(StageTool::paint);
        studio().stagePaint().fillAllPaint();
        return QTest::qWaitFor([&] {
            const std::optional<MeshColours> &colours = studio().builds().colours();
            return colours && colours->hasPaint();
        });
    }
    void showSource() { studio().settings().writeBool(QStringLiteral("showCode"), true); }
    // The script pane shown, made writable with the stage's lock switch, and the text caret in
    // it, with the window active for keys.
    bool editing()
    {
        showSource();
        if (!studio().scriptModel().editingAllowed()) {
            auto *lock = window().findChild<LockSwitch *>();
            if (!lock || !lock->isVisible())
                return false;
            QTest::mouseClick(lock, Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return studio().scriptModel().editingAllowed(); }))
                return false;
        }
        if (!QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }))
            return false;
        window().activateWindow();
        editor()->setFocus();
        return QTest::qWaitFor([&] { return editor()->hasFocus(); });
    }
};

// One command in the table: how to bring the window where it is enabled, and what the user
// must see after the click (checked with the test macros; an answer to a dialog it puts up
// belongs here too).
struct Row
{
    C command;
    Via via = Via::menu;
    std::function<void(Session &)> ready;
    std::function<void(Session &)> seen;
    // What sets the row apart from the command's first one; none for that one.
    const char *edge = nullptr;
};

// The desktop's opener finds no application for what it is given, as xdg-utils' xdg-open does
// on a system without one: it says so and exits with status 3.
void nothingOpens(Session &s)
{
    QVERIFY(write(s.home.path(QStringLiteral("bin/xdg-open")),
        "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"));
}

// The window tells the user the sentence in its own box, which OK closes.
void told(const QString &sentence)
{
    auto *box = shownWindow<QMessageBox>(QStringLiteral("told"));
    QVERIFY(box);
    QCOMPARE(box->text(), sentence);
    QVERIFY(clickButton(*box, QStringLiteral("OK")));
    QTRY_VERIFY(!box->isVisible());
}

QString menuOf(C command)
{
    switch (command) {
    case C::newModel:
    case C::openScript:
    case C::saveScript:
    case C::preferences:
    case C::quit:
        return QStringLiteral("File");
    case C::undo:
    case C::redo:
    case C::cut:
    case C::copy:
    case C::paste:
    case C::selectAll:
        return QStringLiteral("Edit");
    case C::toggleSidebar:
    case C::parameters:
    case C::chat:
    case C::source:
    case C::move:
    case C::rotate:
    case C::measure:
    case C::paint:
    case C::clearMeasurement:
    case C::previewQuality:
        return QStringLiteral("View");
    case C::website:
        return QStringLiteral("Help");
    default:
        return QStringLiteral("Build");
    }
}

bool paneShown(QWidget *pane)
{
    return pane && pane->isVisible();
}

// The file the export panel is answered with, under the session's home.
QString exportPath(Session &session, const QString &name)
{
    return session.home.path(QStringLiteral("Exports/") + name);
}

// The facets admesh reads from an STL file; -1 when it refuses the file.
int admeshFacets(const QString &file)
{
    QProcess admesh;
    admesh.start(QStringLiteral("admesh"), {file});
    if (!admesh.waitForFinished(60000) || admesh.exitCode() != 0)
        return -1;
    static const QRegularExpression facets(QStringLiteral("Number of facets\\s*:\\s*(\\d+)"));
    const QRegularExpressionMatch match = facets.match(QString::fromLocal8Bit(admesh.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void exportedSTL(Session &session)
{
    QDir().mkpath(session.home.path(QStringLiteral("Exports")));
    const QString file = exportPath(session, QStringLiteral("box.stl"));
    QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), file));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, buildWaitMs);
    // admesh reads the box's twelve facets.
    QCOMPARE(admeshFacets(file), 12);
}

// Takes the offer to open the exported file with the user's default application, the recorder
// the row installed, and checks the application got the file.
void openedWithRecorder(Session &session, const QString &file)
{
    QDialog *offer = shownWindow<QDialog>(QStringLiteral("openWith"));
    QVERIFY(offer);
    auto *applications = offer->findChild<QComboBox *>(QStringLiteral("applications"));
    QVERIFY(applications);
    QCOMPARE(applications->currentText(), QStringLiteral("Recorder"));
    QVERIFY(clickButton(*offer, QStringLiteral("Open")));
    QTRY_COMPARE(
        QString::fromUtf8(contents(session.home.record(QStringLiteral("recorder")))).trimmed(),
        file);
}

// Answers the export panel and then the offer to open the file with the user's default
// application, and checks lib3mf reads the file without a warning and the application got it.
void exported3MF(Session &session)
{
    QDir().mkpath(session.home.path(QStringLiteral("Exports")));
    const QString file = exportPath(session, QStringLiteral("box.3mf"));
    QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), file));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, buildWaitMs);
    QString error;
    const QStringList items
        = PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error);
    QVERIFY2(!items.isEmpty(), qPrintable(error));
    openedWithRecorder(session, file);
}

// The offer to open a stack's 3MF just written, answered Not now.
void declinedOpening()
{
    QDialog *offer = shownWindow<QDialog>(QStringLiteral("openWith"));
    QVERIFY(offer);
    QVERIFY(clickButton(*offer, QStringLiteral("Not now")));
    QTRY_VERIFY(!offer->isVisible());
}

// A bar five times as long as it is deep, built and shown, on a stage whose width is `aspect`
// times its height or more (at least 1) or less (below 1), zoomed in so far that the part runs
// off the stage: the Frame command must bring all of it back.
void barOnStage(Session &s, double aspect)
{
    s.studio().parameters().set(QStringLiteral("width"), ParamValue::number(100));
    QVERIFY(s.builtFinal());
    auto *view = s.window().findChild<PreviewView *>();
    QVERIFY(view);
    const auto shaped = [view, aspect] {
        const double shown = double(view->width()) / view->height();
        return aspect < 1 ? shown <= aspect : shown >= aspect;
    };
    QTRY_VERIFY2(shaped(),
        qPrintable(QStringLiteral("the stage is %1 x %2").arg(view->width()).arg(view->height())));
    QTRY_VERIFY(view->stage().scene() && view->stage().scene()->mesh
        && view->stage().scene()->mesh->size()[0] > 99);
    const double framed = distance(*view);
    QWheelEvent wheel(view->rect().center(), view->mapToGlobal(view->rect().center()), {}, {0, 960},
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QTRY_VERIFY(distance(*view) < framed);
    s.distanceBefore = distance(*view);
}

// Once the camera has moved back from the zoom, every corner of the part's box, placed as the
// stage shows it, lies inside the stage.
void wholePartOnStage(Session &s)
{
    auto *view = s.window().findChild<PreviewView *>();
    QVERIFY(view && view->stage().scene() && view->stage().scene()->mesh);
    const StageScene &scene = *view->stage().scene();
    const StlMesh::Point &low = scene.mesh->min();
    const StlMesh::Point &high = scene.mesh->max();
    QTRY_VERIFY(distance(*view) > s.distanceBefore);
    const ViewProjection projection = view->viewProjection();
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 point = scene.meshToScene().map({corner & 1 ? high[0] : low[0],
            corner & 2 ? high[1] : low[1], corner & 4 ? high[2] : low[2]});
        const std::optional<Vec3> seen = projection.project(point);
        QVERIFY2(seen && seen->x >= 0 && seen->x <= view->width() && seen->y >= 0
                && seen->y <= view->height(),
            qPrintable(QStringLiteral("a corner shows at %1, %2 on a stage of %3 x %4")
                           .arg(seen ? seen->x : qQNaN())
                           .arg(seen ? seen->y : qQNaN())
                           .arg(view->width())
                           .arg(view->height())));
    }
}

const QStringList threeMFTypes = {QStringLiteral("model/3mf"),
    QStringLiteral("application/vnd.ms-package.3dmanufacturing-3dmodel+xml")};

QList<Row> rows()
{
    QList<Row> table;
    const auto add = [&table](Row row) { table.append(std::move(row)); };

    // File
    add({C::newModel, Via::menu, {}, [](Session &s) {
             auto *sheet = shownWindowOf<NewModelSheet>();
             QVERIFY(sheet);
             auto *name = sheet->findChild<QLineEdit *>();
             QVERIFY(name);
             QTest::keyClicks(name, QStringLiteral("Bracket"));
             QVERIFY(clickButton(*sheet, QStringLiteral("Create")));
             const QString made
                 = s.home.path(QStringLiteral("Documents/Tolvan/Bracket/src/main.scad"));
             QTRY_VERIFY(QFileInfo::exists(made));
             QTRY_COMPARE(s.studio().scriptModel().script(), std::optional(made));
         }});
    add({C::openScript, Via::menu, {}, [](Session &s) {
             QVERIFY(answerFileDialog(QString(), s.other));
             QTRY_COMPARE(s.studio().scriptModel().script(), std::optional(s.other));
         }});
    add({C::saveScript, Via::menu,
        [](Session &s) {
            QVERIFY(s.editing());
            QTest::keyClicks(s.editor(), QStringLiteral("// saved "));
        },
        [](Session &s) { QTRY_VERIFY(contents(s.script).startsWith("// saved ")); }});
    add({C::preferences, Via::menu, {}, [](Session &s) {
             QTRY_VERIFY(
                 s.home.app().settingsWindow() && s.home.app().settingsWindow()->isVisible());
         }});
    add({C::quit, Via::menu, {}, [](Session &s) { QTRY_VERIFY(!s.window().isVisible()); }});

    // Edit, in the script pane
    const auto editing = [](Session &s) { QVERIFY(s.editing()); };
    add({C::undo, Via::menu,
        [](Session &s) {
            QVERIFY(s.editing());
            QTest::keyClicks(s.editor(), QStringLiteral("// typed"));
        },
        [](Session &s) {
            QTRY_VERIFY(!s.editor()->toPlainText().contains(QStringLiteral("// typed")));
        }});
    add({C::redo, Via::menu,
        [](Session &s) {
            QVERIFY(s.editing());
            QTest::keyClicks(s.editor(), QStringLiteral("// typed"));
            s.editor()->undo();
        },
        [](Session &s) {
            QTRY_VERIFY(s.editor()->toPlainText().contains(QStringLiteral("// typed")));
        }});
    add({C::cut, Via::menu,
        [](Session &s) {
            QVERIFY(s.editing());
            s.editor()->selectAll();
        },
        [](Session &s) {
            QTRY_VERIFY(s.editor()->toPlainText().isEmpty());
            QCOMPARE(QApplication::clipboard()->text(), boxScript());
        }});
    add({C::copy, Via::menu,
        [](Session &s) {
            QVERIFY(s.editing());
            QApplication::clipboard()->clear();
            s.editor()->selectAll();
        },
        [](Session &) { QTRY_COMPARE(QApplication::clipboard()->text(), boxScript()); }});
    add({C::paste, Via::menu,
        [](Session &s) {
            QVERIFY(s.editing());
            QApplication::clipboard()->setText(QStringLiteral("// pasted\n"));
        },
        [](Session &s) { QTRY_VERIFY(s.editor()->toPlainText().startsWith("// pasted\n")); }});
    add({C::selectAll, Via::menu, editing, [](Session &s) {
             QTRY_COMPARE(s.editor()->textCursor().selectedText().size(), boxScript().size());
         }});

    // View
    add({C::toggleSidebar, Via::menu, {},
        [](Session &s) { QTRY_VERIFY(!paneShown(s.panes().sidebar)); }});
    add({C::parameters, Via::toolbar, {},
        [](Session &s) { QTRY_VERIFY(!paneShown(s.panes().inspector)); }});
    add({C::chat, Via::toolbar, {}, [](Session &s) { QTRY_VERIFY(paneShown(s.panes().chat)); }});
    add({C::source, Via::toolbar, {},
        [](Session &s) { QTRY_VERIFY(paneShown(s.panes().source)); }});
    // The hidden pane has not taken the script's text into its view; shown again after an edit
    // and a hide, it shows the window model's text with the edit still there to undo.
    add({C::source, Via::menu,
        [](Session &s) {
            QVERIFY(s.editor()->text().isEmpty());
            QVERIFY(s.editing());
            QTest::keyClicks(s.editor(), QStringLiteral("// typed "));
            s.studio().settings().writeBool(QStringLiteral("showCode"), false);
            QTRY_VERIFY(!paneShown(s.panes().source));
        },
        [](Session &s) {
            QTRY_VERIFY(paneShown(s.panes().source));
            QCOMPARE(s.editor()->toPlainText(), QStringLiteral("// typed ") + boxScript());
            QCOMPARE(s.studio().scriptModel().source(), s.editor()->toPlainText());
            s.editor()->undo();
            QTRY_COMPARE(s.studio().scriptModel().source(), boxScript());
        }});
    // The stage draws the tool's handles on the part.
    for (const auto &[command, tool] :
        {std::pair(C::move, StageTool::move), std::pair(C::rotate, StageTool::rotate)}) {
        add({command, command == C::move ? Via::toolbar : Via::menu, {}, [tool = tool](Session &s) {
                 QTRY_COMPARE(s.studio().stageTools().stageTool(), std::optional(tool));
             }});
    }
    add({C::measure, Via::toolbar, {},
        [](Session &s) { QTRY_VERIFY(paneShown(s.window().findChild<MeasureBar *>())); }});
    add({C::paint, Via::toolbar, [](Session &s) { QVERIFY(s.builtFinal()); },
        [](Session &s) { QTRY_VERIFY(paneShown(s.window().findChild<PaintBar *>())); }});
    add({C::clearMeasurement, Via::menu,
        [](Session &s) {
            StageTools &tools = s.studio().stageTools();
            tools.toggle(StageTool::measure);
            tools.setPicks({MeasurePoint({0, 0, 0}, {0, 0, 1}, PickKind::point),
                MeasurePoint({20, 0, 0}, {0, 0, 1}, PickKind::point)});
            QVERIFY(tools.measurement());
        },
        [](Session &s) { QTRY_VERIFY(s.studio().stageTools().picks().isEmpty()); }});
    add({C::previewQuality, Via::menu, {}, [](Session &s) {
             QTRY_VERIFY(s.studio().builds().previewing());
             QVERIFY(s.action(C::previewQuality)->isChecked());
         }});

    // Build
    // The coarse card the script opened on gives way to the final piece.
    add({C::build, Via::toolbar,
        [](Session &s) { QVERIFY(!s.studio().builds().currentRun()->isExportable()); },
        [](Session &s) {
            QVERIFY(s.home.settled());
            QTRY_VERIFY(s.studio().builds().currentRun()->isExportable());
        }});
    add({C::batch, Via::menu, {}, [](Session &s) {
             auto *sheet = shownWindowOf<BatchSheet>();
             QVERIFY(sheet);
             auto *values = sheet->findChild<QLineEdit *>(QStringLiteral("values"));
             QVERIFY(values);
             values->setFocus();
             values->selectAll();
             QTest::keyClicks(values, QStringLiteral("30, 40, 50"));
             QVERIFY(clickButton(*sheet, QStringLiteral("Build 3")));
             QTRY_VERIFY(!sheet->isVisible());
             QVERIFY(s.home.settled());
             QTRY_COMPARE(s.stacked(), 3);
         }});
    add({C::previousBuild, Via::menu, [](Session &s) { QVERIFY(s.twoBuilds()); },
        [](Session &s) {
            QTRY_COMPARE(s.studio().builds().currentRun()->id, s.studio().builds().runs().at(1).id);
        }});
    add({C::nextBuild, Via::menu,
        [](Session &s) {
            QVERIFY(s.twoBuilds());
            s.studio().history().step(1);
            QVERIFY(s.home.settled());
        },
        [](Session &s) {
            QTRY_COMPARE(s.studio().builds().currentRun()->id, s.studio().builds().runs().at(0).id);
        }});
    add({C::frame, Via::menu,
        [](Session &s) {
            auto *view = s.window().findChild<PreviewView *>();
            QVERIFY(view);
            s.distanceBefore = distance(*view);
            QWheelEvent wheel(view->rect().center(), view->mapToGlobal(view->rect().center()), {},
                {0, 480}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &wheel);
            QTRY_VERIFY(!qFuzzyCompare(distance(*view), s.distanceBefore));
        },
        [](Session &s) {
            auto *view = s.window().findChild<PreviewView *>();
            QTRY_VERIFY(qFuzzyCompare(distance(*view), s.distanceBefore));
        }});
    // With the chat beside the parameters in a window 1280 wide, the stage is tall and narrow.
    add({C::frame, Via::menu,
        [](Session &s) {
            s.studio().settings().writeBool(QStringLiteral("showAgent"), true);
            barOnStage(s, 0.6);
        },
        wholePartOnStage, "tall stage"});
    // A window as low as it goes makes the stage wide.
    add({C::frame, Via::menu,
        [](Session &s) {
            s.window().resize(1280, 620);
            barOnStage(s, 1.4);
        },
        wholePartOnStage, "wide stage"});
    add({C::renameBuild, Via::menu, {}, [](Session &s) {
             QDialog *prompt = shownWindow<QDialog>(QStringLiteral("renameBuild"));
             QVERIFY(prompt);
             auto *field = prompt->findChild<QLineEdit *>();
             QTest::keyClicks(field, QStringLiteral("Tall one"));
             QVERIFY(clickButton(*prompt, QStringLiteral("Name")));
             QTRY_COMPARE(
                 s.studio().builds().currentRun()->name, std::optional(QStringLiteral("Tall one")));
         }});
    add({C::copyTimings, Via::menu, [](Session &) { QApplication::clipboard()->clear(); },
        [](Session &) { QTRY_VERIFY(!QApplication::clipboard()->text().isEmpty()); }});
    add({C::copyPaint, Via::menu,
        [](Session &s) {
            QVERIFY(s.builtFinal());
            QVERIFY(s.painted());
        },
        [](Session &s) { QTRY_VERIFY(s.studio().stagePaint().hasCopiedPaint()); }});
    add({C::pastePaint, Via::menu,
        [](Session &s) {
            QVERIFY(s.builtFinal());
            QVERIFY(s.painted());
            s.studio().stagePaint().copyPaint();
            s.studio().stagePaint().erasePaint();
            QVERIFY(!s.studio().builds().colours() || !s.studio().builds().colours()->hasPaint());
        },
        [](Session &s) {
            QTRY_VERIFY(s.studio().builds().colours() && s.studio().builds().colours()->hasPaint());
        }});
    add({C::erasePaint, Via::menu,
        [](Session &s) {
            QVERIFY(s.builtFinal());
            QVERIFY(s.painted());
        },
        [](Session &s) {
            QTRY_VERIFY(
                !s.studio().builds().colours() || !s.studio().builds().colours()->hasPaint());
        }});
    add({C::exportSTL, Via::menu, [](Session &s) { QVERIFY(s.builtFinal()); }, exportedSTL});
    add({C::export3MF, Via::menu,
        [](Session &s) {
            s.home.installApplication(
                QStringLiteral("recorder"), QStringLiteral("Recorder"), threeMFTypes);
            QVERIFY(s.builtFinal());
        },
        exported3MF});

    // Help
    add({C::website, Via::menu, {}, [](Session &s) {
             QTRY_COMPARE(s.home.opened(), QStringList {WindowActions::website.toString()});
         }});
    add({C::website, Via::menu, nothingOpens,
        [](Session &) {
            told(QStringLiteral("Cannot open “%1”. No application on this system opens it.")
                     .arg(WindowActions::website.toString()));
        },
        "no application opens web pages"});

    // The toolbar's menus, through their first items
    add({C::exportMenu, Via::toolbar, [](Session &s) { QVERIFY(s.builtFinal()); }, exportedSTL});
    add({C::sendMenu, Via::toolbar, [](Session &s) { QVERIFY(s.builtFinal()); },
        [](Session &s) {
            QTRY_VERIFY(!contents(s.home.record(QStringLiteral("slicer"))).isEmpty());
        }});
    return table;
}

// An item of a card's context menu: the card it is right-clicked on (the newest card, or the
// stack that a batch made), how to get there, and what the user must see.
struct CardRow
{
    const char *name;
    QString item;
    bool stack = false;
    std::function<void(Session &)> ready;
    std::function<void(Session &)> seen;
};

bool runPinned(Session &s)
{
    return s.studio().builds().runs().constFirst().pinned;
}

QList<CardRow> cardRows()
{
    const auto built = [](Session &s) { QVERIFY(s.builtFinal()); };
    const auto paintedBuild = [](Session &s) {
        QVERIFY(s.builtFinal());
        QVERIFY(s.painted());
    };
    return {
        {"quick look", QStringLiteral("Quick Look"), false, {},
            [](Session &s) {
                QTRY_VERIFY(s.studio().quickLook().id());
                QTRY_VERIFY(paneShown(s.window().findChild<QuickLookOverlay *>()));
            }},
        {"name", QStringLiteral("Name…"), false, {},
            [](Session &s) {
                NameField *field = nullptr;
                QTRY_VERIFY((field = s.window().findChild<NameField *>()) && field->isVisible());
                QTest::keyClicks(field, QStringLiteral("First"));
                QTest::keyClick(field, Qt::Key_Return);
                QTRY_COMPARE(s.studio().builds().runs().constFirst().name,
                    std::optional(QStringLiteral("First")));
            }},
        {"note", QStringLiteral("Note…"), false, {},
            [](Session &s) { QTRY_VERIFY(paneShown(s.window().findChild<NotePopover *>())); }},
        {"export stl", QStringLiteral("Export STL… (no colour)"), false, built, exportedSTL},
        {"export 3mf", QStringLiteral("Export 3MF…"), false,
            [](Session &s) {
                s.home.installApplication(
                    QStringLiteral("recorder"), QStringLiteral("Recorder"), threeMFTypes);
                QVERIFY(s.builtFinal());
            },
            exported3MF},
        {"pin", QStringLiteral("Pin"), false, {}, [](Session &s) { QTRY_VERIFY(runPinned(s)); }},
        {"copy paint", QStringLiteral("Copy Paint"), false, paintedBuild,
            [](Session &s) { QTRY_VERIFY(s.studio().stagePaint().hasCopiedPaint()); }},
        {"erase paint", QStringLiteral("Erase Paint"), false, paintedBuild,
            [](Session &s) {
                QTRY_VERIFY(
                    !s.studio().builds().colours() || !s.studio().builds().colours()->hasPaint());
            }},
        {"show in file manager", QStringLiteral("Show in File Manager"), false, {},
            [](Session &s) { QTRY_COMPARE(s.home.opened().size(), 1); }},
        {"show in file manager, no application opens folders",
            QStringLiteral("Show in File Manager"), false, nothingOpens,
            [](Session &s) {
                const Run &newest = s.studio().builds().runs().constFirst();
                const QString folder
                    = QFileInfo(s.studio().history().revealPath(newest)).absolutePath();
                told(QStringLiteral("Cannot open “%1”. No application on this system opens it.")
                         .arg(folder));
            }},
        {"delete", QStringLiteral("Delete"), false, [](Session &s) { s.runsBefore = s.runs(); },
            [](Session &s) { QTRY_COMPARE(s.runs(), s.runsBefore - 1); }},
        {"stack: quick look", QStringLiteral("Quick Look the Top Build"), true, {},
            [](Session &s) { QTRY_VERIFY(s.studio().quickLook().id()); }},
        {"stack: one plate per build", QStringLiteral("Export 3MF, one plate per build…"), true, {},
            [](Session &s) {
                const QString file = exportPath(s, QStringLiteral("plates.3mf"));
                QDir().mkpath(QFileInfo(file).path());
                QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), file));
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, buildWaitMs);
                QString error;
                QCOMPARE(
                    PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error)
                        .size(),
                    3);
                declinedOpening();
            }},
        {"stack: packed", QStringLiteral("Export 3MF, builds packed onto fewest plates…"), true, {},
            [](Session &s) {
                const QString file = exportPath(s, QStringLiteral("packed.3mf"));
                QDir().mkpath(QFileInfo(file).path());
                QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), file));
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, buildWaitMs);
                QString error;
                QVERIFY2(
                    !PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error)
                         .isEmpty(),
                    qPrintable(error));
                declinedOpening();
            }},
        {"stack: separate", QStringLiteral("Separate the builds"), true, {},
            [](Session &s) {
                QTRY_VERIFY(std::none_of(s.studio().builds().runs().cbegin(),
                    s.studio().builds().runs().cend(), [](const Run &run) { return run.stack; }));
            }},
    };
}

// A batch of three widths from the batch sheet, as the user starts it; three new builds in
// one stack.
bool batchOfThree(Session &s)
{
    QAction *batch = s.action(C::batch);
    if (!clickMenu(s.window(), QStringLiteral("Build"), batch))
        return false;
    auto *sheet = shownWindowOf<BatchSheet>();
    auto *values = sheet ? sheet->findChild<QLineEdit *>(QStringLiteral("values")) : nullptr;
    if (!values)
        return false;
    values->setFocus();
    values->selectAll();
    QTest::keyClicks(values, QStringLiteral("30, 40, 50"));
    return clickButton(*sheet, QStringLiteral("Build 3"))
        && QTest::qWaitFor([sheet] { return !sheet->isVisible(); }) && s.home.settled()
        && QTest::qWaitFor([&] { return s.stacked() == 3; }, buildWaitMs);
}

// A button of a pane, clicked where it is shown: what it is, how to get there, the click and
// what the user must see.
struct ButtonRow
{
    const char *name;
    // The script the window opens on: the box, or one whose build fails.
    bool broken;
    std::function<void(Session &)> ready;
    std::function<void(Session &)> click;
    std::function<void(Session &)> seen;
};

template <typename Button> Button *visibleButton(QWidget &inside, const QString &text)
{
    for (Button *button : inside.findChildren<Button *>()) {
        if (button->isVisible() && (text.isEmpty() || plain(button->text()) == text))
            return button;
    }
    return nullptr;
}

// The window with a script whose build fails, so the stage shows the failure and the script
// pane its problem.
const QString brokenScript = QStringLiteral("width = 20; // [10:100]\ncube([width, 10, 5]\n");

// The chat pane shows, its message box holding the request to fix the script with its
// problems; with no provider set up here, the chat keeps it there and says what is missing.
void askedToFix(Session &s)
{
    const bool asked = QTest::qWaitFor([&] {
        return paneShown(s.panes().chat)
            && s.studio().chat().draft().startsWith(
                QStringLiteral("Fix the OpenSCAD script `main.scad` so it builds."));
    });
    QVERIFY2(asked, qPrintable(s.studio().chat().draft()));
}

// The OpenSCAD the settings name is gone, and a script never built is opened.
void openscadGone(Session &s)
{
    s.studio().settings().writeString(
        QStringLiteral("openscadPath"), s.home.path(QStringLiteral("gone/openscad")));
    const QString unbuilt = s.home.project(QStringLiteral("Unbuilt"), boxScript(30));
    s.studio().open(unbuilt);
    QTRY_VERIFY(s.studio().scriptModel().script() == unbuilt && !s.studio().loadingScript());
    s.studio().builds().build(false);
    QTRY_VERIFY(s.studio().builds().status().is(StudioStatus::Case::failed));
}

void cannotOpenOpenSCADSite(Session &)
{
    told(QStringLiteral("Cannot open “%1”. No application on this system opens it.")
             .arg(OpenSCADRelease::homeURL().toString()));
}

QList<ButtonRow> buttonRows()
{
    const auto none = [](Session &) {};
    return {
        {"inspector: build", false,
            [](Session &s) { QVERIFY(!s.studio().builds().currentRun()->isExportable()); },
            [](Session &s) {
                auto *button = visibleButton<BuildButton>(*s.panes().inspector, {});
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton);
            },
            [](Session &s) {
                QVERIFY(s.home.settled());
                QTRY_VERIFY(s.studio().builds().currentRun()->isExportable());
            }},
        {"inspector: batch", false, none,
            [](Session &s) {
                auto *button
                    = visibleButton<QPushButton>(*s.panes().inspector, QStringLiteral("Batch…"));
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton);
            },
            [](Session &) { QVERIFY(shownWindowOf<BatchSheet>()); }},
        {"inspector: save preset", false, none,
            [](Session &s) {
                QToolButton *save = nullptr;
                for (auto *button : s.panes().inspector->findChildren<QToolButton *>()) {
                    if (button->toolTip() == QStringLiteral("Save preset") && button->isVisible())
                        save = button;
                }
                QVERIFY(save);
                QTest::mouseClick(save, Qt::LeftButton);
            },
            [](Session &s) {
                SavePopover *popover = nullptr;
                QTRY_VERIFY(
                    (popover = s.window().findChild<SavePopover *>()) && popover->isVisible());
                QTest::keyClicks(popover->nameField(), QStringLiteral("Wide"));
                QTest::keyClick(popover->nameField(), Qt::Key_Return);
                QTRY_VERIFY(
                    s.studio().parameters().presets().sets.contains(QStringLiteral("Wide")));
            }},
        {"script pane: save", false,
            [](Session &s) {
                QVERIFY(s.editing());
                QTest::keyClicks(s.editor(), QStringLiteral("// kept "));
            },
            [](Session &s) {
                auto *save = s.panes().source->findChild<QToolButton *>(QStringLiteral("save"));
                QVERIFY(save && save->isEnabled());
                QTest::mouseClick(save, Qt::LeftButton);
            },
            [](Session &s) { QTRY_VERIFY(contents(s.script).startsWith("// kept ")); }},
        {"script pane: fix with agent", true,
            [](Session &s) {
                // The problems follow the last edit.
                QVERIFY(s.editing());
                QTest::keyClicks(s.editor(), QStringLiteral(" "));
                QTRY_VERIFY(!s.studio().scriptModel().findings().isEmpty());
            },
            [](Session &s) {
                auto *checks = s.panes().source->findChild<QToolButton *>(QStringLiteral("checks"));
                QVERIFY(checks && checks->isVisible());
                QTest::mouseClick(checks, Qt::LeftButton);
                QWidget *list = nullptr;
                QTRY_VERIFY(
                    (list = s.panes().source->findChild<QWidget *>(QStringLiteral("findings")))
                    && list->isVisible());
                auto *fix = list->findChild<QPushButton *>(QStringLiteral("fixWithAgent"));
                QVERIFY(fix);
                QTest::mouseClick(fix, Qt::LeftButton);
            },
            askedToFix},
        // Another program mends the broken script while the pane holds an edit of it; the text
        // taken is checked, so the marks, the problems button and the fix request are its own.
        {"conflict sheet: take theirs", true,
            [](Session &s) {
                QVERIFY(s.editing());
                QTest::keyClicks(s.editor(), QStringLiteral(" "));
                QTRY_VERIFY(!s.studio().scriptModel().findings().isEmpty());
                QVERIFY(!s.editor()->issues().isEmpty());
                QVERIFY(write(s.script, boxScript(25).toUtf8()));
            },
            [](Session &) {
                auto *sheet = shownWindowOf<ConflictSheet>();
                QVERIFY(sheet);
                QVERIFY(clickButton(*sheet, QStringLiteral("Take Theirs")));
                QTRY_VERIFY(!sheet->isVisible());
            },
            [](Session &s) {
                QTRY_COMPARE(s.editor()->toPlainText(), boxScript(25));
                const TaskSlot &check = s.studio().tasks().check;
                const quint64 taken = check.generation();
                QTRY_VERIFY_WITH_TIMEOUT(check.generation() > taken && !check.isRunning(), 15000);
                QCOMPARE(s.studio().scriptModel().findings(), QList<ScadFinding>());
                QVERIFY(s.editor()->issues().isEmpty());
                auto *checks = s.panes().source->findChild<QToolButton *>(QStringLiteral("checks"));
                QVERIFY(checks);
                QCOMPARE(checks->toolTip(), QStringLiteral("No problems found"));
                // The problems list is empty and offers no fix.
                checks->click();
                QWidget *list = nullptr;
                QTRY_VERIFY(
                    (list = s.panes().source->findChild<QWidget *>(QStringLiteral("findings")))
                    && list->isVisible());
                QVERIFY(!list->findChild<QPushButton *>(QStringLiteral("fixWithAgent")));
            }},
        {"stage: fix with agent", true,
            [](Session &s) {
                QTRY_VERIFY(s.studio().builds().status().is(StudioStatus::Case::failed));
            },
            [](Session &s) {
                QPushButton *fix = nullptr;
                QTRY_VERIFY(fix = visibleButton<QPushButton>(
                                *s.panes().stage, QStringLiteral("Fix with agent")));
                QTest::mouseClick(fix, Qt::LeftButton);
            },
            askedToFix},
        {"stage: download, no application opens web pages", false, openscadGone,
            [](Session &s) {
                nothingOpens(s);
                QPushButton *download = nullptr;
                QTRY_VERIFY(download
                    = visibleButton<QPushButton>(*s.panes().stage, QStringLiteral("Download…")));
                QTest::mouseClick(download, Qt::LeftButton);
            },
            cannotOpenOpenSCADSite},
        {"log: download, no application opens web pages", false, openscadGone,
            [](Session &s) {
                nothingOpens(s);
                auto *pill = s.window().findChild<StatusPill *>();
                QVERIFY(pill);
                QTest::mouseClick(pill, Qt::LeftButton);
                auto *popover = shownWindow(QStringLiteral("logPopover"));
                QVERIFY(popover);
                QPushButton *download = nullptr;
                QTRY_VERIFY(
                    download = visibleButton<QPushButton>(*popover, QStringLiteral("Download…")));
                QTest::mouseClick(download, Qt::LeftButton);
            },
            cannotOpenOpenSCADSite},
    };
}

// A script that draws its parts as two plates: the box and a 6 x 6 x 8 block.
const QString platesScript = QStringLiteral("// Width of the box\n"
                                            "width = 20; // [10:100]\n"
                                            "\n"
                                            "module mw_plate_1() { cube([width, 10, 5]); }\n"
                                            "module mw_plate_2() { cube([6, 6, 8]); }\n"
                                            "mw_plate_1();\n"
                                            "translate([40, 0, 0]) mw_plate_2();\n");

// An export taken to its file: the script the window opens on (built final before the row), the
// item of the toolbar's Export menu chosen, and the user's answers with what the written files
// hold, read back by lib3mf or admesh.
struct ExportRow
{
    const char *name;
    QString script;
    QString item;
    std::function<void(Session &)> answered;
};

QList<ExportRow> exportRows()
{
    return {
        // The sheet's Export keeps the wall count chosen and writes it into the slicer's
        // settings of the file.
        {"export sheet: export", boxScript(), QStringLiteral("3MF…"),
            [](Session &s) {
                auto *sheet = shownWindowOf<ExportSheet>();
                QVERIFY(sheet);
                QWidget *walls = sheet->row(QStringLiteral("Walls"));
                QVERIFY(walls);
                QVERIFY(clickButton(*walls, QStringLiteral("5")));
                QVERIFY(clickButton(*sheet, QStringLiteral("Export")));
                QTRY_VERIFY(!sheet->isVisible());
                const QString file = exportPath(s, QStringLiteral("box.3mf"));
                QDir().mkpath(QFileInfo(file).path());
                QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), file));
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, buildWaitMs);
                QString error;
                const QStringList items
                    = PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QCOMPARE(items.size(), 1);
                QVERIFY2(items.constFirst().startsWith(QStringLiteral("item 12 ")),
                    qPrintable(items.constFirst()));
                const std::optional<QJsonObject> settings = Json::parseObject(
                    ZipArchive(contents(file))
                        .read(QStringLiteral("Metadata/project_settings.config")));
                QVERIFY(settings);
                QCOMPARE(settings->value(QStringLiteral("wall_loops")), QJsonValue("5"));
                openedWithRecorder(s, file);
            }},
        {"plates as 3mf", platesScript, QStringLiteral("All 2 Plates as 3MF…"),
            [](Session &s) {
                const QString file = exportPath(s, QStringLiteral("plates.3mf"));
                QDir().mkpath(QFileInfo(file).path());
                QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), file));
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, buildWaitMs);
                QString error;
                const QStringList items
                    = PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QCOMPARE(items.size(), 2);
                for (const QString &item : items)
                    QVERIFY2(item.startsWith(QStringLiteral("item 12 ")), qPrintable(item));
                openedWithRecorder(s, file);
            }},
        // One STL a plate in the folder the user chose, and nothing anywhere else.
        {"plates as stls", platesScript, QStringLiteral("All 2 Plates as STLs…"),
            [](Session &s) {
                const QString folder = exportPath(s, QStringLiteral("Plates"));
                QDir().mkpath(folder);
                const QStringList rootBefore
                    = QDir::root().entryList(QDir::AllEntries | QDir::Hidden);
                QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), folder));
                const QStringList files {folder + QStringLiteral("/Box-plate-1.stl"),
                    folder + QStringLiteral("/Box-plate-2.stl")};
                QTRY_VERIFY_WITH_TIMEOUT(
                    std::all_of(files.cbegin(), files.cend(),
                        [](const QString &file) { return QFileInfo(file).size() > 0; }),
                    buildWaitMs);
                QVERIFY(s.home.settled());
                QCOMPARE(QDir(folder).entryList(QDir::Files),
                    (QStringList {"Box-plate-1.stl", "Box-plate-2.stl"}));
                for (const QString &file : files)
                    QCOMPARE(admeshFacets(file), 12);
                QCOMPARE(QDir::root().entryList(QDir::AllEntries | QDir::Hidden), rootBefore);
            }},
    };
}

// A window the application puts up, and where and how the user meets it: how it is asked for,
// and what must be seen of it then.
struct PlacedRow
{
    const char *name;
    std::function<void(Session &)> ask;
    std::function<void(Session &)> seen;
};

// The texts of the buttons the chooser shows.
QStringList chooserButtons()
{
    QStringList texts;
    if (auto *chooser = shownWindowOf<QFileDialog>()) {
        for (QPushButton *button : chooser->findChildren<QPushButton *>()) {
            if (button->isVisible())
                texts.append(plain(button->text()));
        }
        chooser->reject();
    }
    return texts;
}

QList<PlacedRow> placedRows()
{
    return {
        {"settings window over the main window",
            [](Session &s) {
                QVERIFY(clickMenu(s.window(), menuOf(C::preferences), s.action(C::preferences)));
            },
            [](Session &s) {
                QWidget *settings = nullptr;
                QTRY_VERIFY((settings = s.home.app().settingsWindow()) && settings->isVisible());
                QVERIFY(QTest::qWaitForWindowExposed(settings));
                const QRect main = s.window().frameGeometry();
                const QRect shown = settings->frameGeometry();
                const QPoint off = shown.center() - main.center();
                QVERIFY2(main.contains(shown) && off.manhattanLength() <= 2,
                    qPrintable(QStringLiteral("%1, %2 from the middle").arg(off.x()).arg(off.y())));
            }},
        {"open script chooser opens",
            [](Session &s) {
                QVERIFY(clickMenu(s.window(), menuOf(C::openScript), s.action(C::openScript)));
            },
            [](Session &) {
                const QStringList buttons = chooserButtons();
                QVERIFY2(buttons.contains(QStringLiteral("Open"))
                        && !buttons.contains(QStringLiteral("Import")),
                    qPrintable(buttons.join(QStringLiteral(", "))));
            }},
        {"sidebar's import chooser imports",
            [](Session &s) {
                QToolButton *import = nullptr;
                for (auto *button : s.panes().sidebar->findChildren<QToolButton *>()) {
                    if (button->accessibleName() == QStringLiteral("Import script"))
                        import = button;
                }
                QVERIFY(import && import->isVisible());
                QTest::mouseClick(import, Qt::LeftButton);
            },
            [](Session &) {
                const QStringList buttons = chooserButtons();
                QVERIFY2(buttons.contains(QStringLiteral("Import")),
                    qPrintable(buttons.join(QStringLiteral(", "))));
            }},
    };
}

// The first item of the toolbar button's menu that the row clicks.
QString firstItem(C command)
{
    return command == C::exportMenu ? QStringLiteral("STL…") : QStringLiteral("Slicer");
}

} // namespace

class AppCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every command of the menus and of the toolbar has a row below, reached the way the row
    // says: a new command without one fails here.
    void everyCommandHasARow()
    {
        Session session;
        QVERIFY(session.home.start());
        std::map<int, Via> covered;
        for (const Row &row : rows())
            covered.emplace(int(row.command), row.via);
        MainWindow &window = session.window();
        for (QAction *top : window.menuBar()->actions()) {
            for (QAction *item : top->menu()->actions()) {
                if (item->isSeparator())
                    continue;
                const QList<QAction *> all = window.actions().all();
                const auto command = all.indexOf(item);
                QVERIFY2(command >= 0, qPrintable(item->text()));
                QVERIFY2(covered.count(int(command)), qPrintable(item->text()));
            }
        }
        auto *toolbar = window.findChild<QToolBar *>(QStringLiteral("toolbar"));
        for (QAction *item : toolbar->actions()) {
            const auto command = window.actions().all().indexOf(item);
            if (command < 0)
                continue;
            QVERIFY2(covered.count(int(command)), qPrintable(item->text()));
        }
    }

    void paneButtonsReachTheirResults_data();
    void paneButtonsReachTheirResults();
    void dialogsInBothAppearances_data();
    void dialogsInBothAppearances();
    void cardMenusReachTheirResults_data();
    void cardMenusReachTheirResults();
    void exportsWriteTheirFiles_data();
    void exportsWriteTheirFiles();
    void windowsAndChoosersComeUpRight_data();
    void windowsAndChoosersComeUpRight();
    void aScriptTooLargeIsRefusedWhereTheUserLooks_data();
    void aScriptTooLargeIsRefusedWhereTheUserLooks();

    void commandsReachTheirResults_data()
    {
        QTest::addColumn<int>("index");
        const QList<Row> table = rows();
        for (qsizetype i = 0; i < table.size(); ++i) {
            const Row &row = table.at(i);
            QTest::addRow("%s: %s%s%s", row.via == Via::menu ? "menu" : "toolbar",
                commandNames[size_t(row.command)], row.edge ? ", " : "", row.edge ? row.edge : "")
                << int(i);
        }
    }
    void commandsReachTheirResults()
    {
        QFETCH(int, index);
        const Row row = rows().at(index);
        Session session;
        session.script = session.home.project(QStringLiteral("Box"), boxScript());
        session.other = session.home.project(QStringLiteral("Lid"), boxScript(30));
        // A slicer the user added as a command line, which records the files it is given.
        const QString slicer = session.home.path(QStringLiteral("bin/slicer"));
        QVERIFY(recorder(slicer, session.home.record(QStringLiteral("slicer"))));
        session.home.defaults().setJson(QStringLiteral("slicers"),
            Slicer::listToJson({Slicer {QUuid::createUuid(), QStringLiteral("Slicer"), slicer}}));
        QVERIFY(session.home.startOn(session.script));
        if (row.ready)
            if (row.ready)
                row.ready(session);
        if (QTest::currentTestFailed())
            return;
        QAction *action = session.action(row.command);
        QTRY_VERIFY2(action->isEnabled(), qPrintable(action->text()));
        const QString title = action->text();
        if (row.via == Via::menu) {
            QVERIFY2(clickMenu(session.window(), menuOf(row.command), action), qPrintable(title));
        } else if (action->menu()) {
            QVERIFY2(chooseFromPopup([&] { QVERIFY(clickToolbar(session.window(), action)); },
                         firstItem(row.command)),
                qPrintable(title));
        } else {
            QVERIFY2(clickToolbar(session.window(), action), qPrintable(title));
        }
        const QString name = QStringLiteral("command-") + plain(title).remove(QLatin1Char(' '));
        if (QWidget *shown = QApplication::activeModalWidget())
            shown->grab().save(WidgetTest::screenshotFolder() + '/' + name + ".png");
        row.seen(session);
        if (session.window().isVisible()) {
            // The stage's picture comes from its render thread, a moment after the command.
            if (auto *stage = session.window().findChild<PreviewView *>();
                stage && stage->isVisible())
                StagePicture::waitFor(*stage, 2000);
            session.window().grab().save(
                WidgetTest::screenshotFolder() + '/' + name + "-after.png");
        }
    }
};

// One data row per entry of a table of named rows, in the column "index".
template <typename Row> void indexRows(const QList<Row> &table)
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < table.size(); ++i)
        QTest::newRow(table.at(i).name) << int(i);
}

void AppCommandsTest::cardMenusReachTheirResults_data()
{
    indexRows(cardRows());
}

void AppCommandsTest::cardMenusReachTheirResults()
{
    QFETCH(int, index);
    const CardRow row = cardRows().at(index);
    Session session;
    session.script = session.home.project(QStringLiteral("Box"), boxScript());
    QVERIFY(session.home.startOn(session.script));
    if (row.stack)
        QVERIFY(batchOfThree(session));
    if (row.ready)
        row.ready(session);
    if (QTest::currentTestFailed())
        return;
    auto *cards = session.window().findChild<CardView *>();
    QVERIFY(cards);
    // The newest card comes first; the stack a batch made is the newest then.
    const QRect card = cards->visualRect(cards->model()->index(0, 0));
    QVERIFY(!card.isEmpty());
    QVERIFY2(
        chooseFromContextMenu(*cards->viewport(), card.center(), row.item), qPrintable(row.item));
    row.seen(session);
}

void AppCommandsTest::exportsWriteTheirFiles_data()
{
    indexRows(exportRows());
}

void AppCommandsTest::exportsWriteTheirFiles()
{
    QFETCH(int, index);
    const ExportRow row = exportRows().at(index);
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    {
        Session session;
        session.home.installApplication(
            QStringLiteral("recorder"), QStringLiteral("Recorder"), threeMFTypes);
        session.script = session.home.project(QStringLiteral("Box"), row.script);
        QVERIFY(session.home.startOn(session.script));
        QVERIFY(session.builtFinal());
        QAction *exports = session.action(C::exportMenu);
        QVERIFY2(
            chooseFromPopup([&] { QVERIFY(clickToolbar(session.window(), exports)); }, row.item),
            qPrintable(row.item));
        row.answered(session);
        if (QTest::currentTestFailed())
            return;
    }
    // What the application writes after the session goes lands in the test's own home again.
    QCOMPARE(qgetenv("HOME"), home);
    QCOMPARE(qgetenv("XDG_CONFIG_HOME"), config);
}

void AppCommandsTest::paneButtonsReachTheirResults_data()
{
    indexRows(buttonRows());
}

void AppCommandsTest::paneButtonsReachTheirResults()
{
    QFETCH(int, index);
    const ButtonRow row = buttonRows().at(index);
    Session session;
    session.script
        = session.home.project(QStringLiteral("Box"), row.broken ? brokenScript : boxScript());
    QVERIFY(session.home.startOn(session.script));
    if (row.ready)
        row.ready(session);
    if (QTest::currentTestFailed())
        return;
    row.click(session);
    if (QTest::currentTestFailed())
        return;
    row.seen(session);
    if (QTest::currentTestFailed())
        return;
    session.window().grab().save(WidgetTest::screenshotFolder() + QStringLiteral("/button-")
        + QString::fromLatin1(row.name).replace(
            QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-"))
        + QStringLiteral(".png"));
}

void AppCommandsTest::windowsAndChoosersComeUpRight_data()
{
    indexRows(placedRows());
}

void AppCommandsTest::windowsAndChoosersComeUpRight()
{
    QFETCH(int, index);
    const PlacedRow row = placedRows().at(index);
    Session session;
    session.script = session.home.project(QStringLiteral("Box"), boxScript());
    QVERIFY(session.home.startOn(session.script));
    row.ask(session);
    if (QTest::currentTestFailed())
        return;
    row.seen(session);
}

void AppCommandsTest::aScriptTooLargeIsRefusedWhereTheUserLooks_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("chosen with File > Open while another script is open") << false;
    QTest::newRow("handed over on the command line") << true;
}

// A script of 3.3 MB, past the 2 MB a script may be: the window says so with its size, in a
// box over the script it keeps on screen, or on the stage when it has no other script to show.
void AppCommandsTest::aScriptTooLargeIsRefusedWhereTheUserLooks()
{
    QFETCH(bool, handedOver);
    Session session;
    session.script = session.home.project(QStringLiteral("Box"), boxScript());
    const QString large = session.home.project(QStringLiteral("Large"), QString(3460300, u';'));
    const QString sentence = QStringLiteral(
        "Cannot read main.scad. It is 3.3 MB, larger than the 2 MB a script may be.");
    if (handedOver) {
        QVERIFY(session.home.start({large}));
        QVERIFY(session.home.settled());
        auto *stage = session.window().findChild<Stage *>();
        QVERIFY(stage);
        QTRY_VERIFY(stage->placeholder() && stage->placeholder()->isVisible());
        QCOMPARE(stage->placeholder()->title(), sentence);
        QCOMPARE(session.studio().scriptModel().script(), std::nullopt);
    } else {
        QVERIFY(session.home.startOn(session.script));
        QVERIFY(clickMenu(session.window(), menuOf(C::openScript), session.action(C::openScript)));
        QVERIFY(answerFileDialog(QString(), large));
        auto *box = shownWindow<QMessageBox>(QStringLiteral("told"));
        QVERIFY(box);
        QVERIFY(WidgetTest::screenshot(*box, QStringLiteral("refused-large-script")));
        told(sentence);
        QCOMPARE(session.studio().scriptModel().script(), std::optional(session.script));
    }
    QVERIFY(WidgetTest::screenshot(session.window(),
        QStringLiteral("refused-large-script-") + (handedOver ? "handed-over" : "file-open")));
}

// The save panel, the offer to open the export, the export sheet and the batch sheet as the
// user meets them, in the light and the dark appearance, saved for a person to look at.
void AppCommandsTest::dialogsInBothAppearances_data()
{
    QTest::addColumn<QString>("appearance");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void AppCommandsTest::dialogsInBothAppearances()
{
    QFETCH(QString, appearance);
    Session session;
    session.home.defaults().setString(QStringLiteral("appearance"), appearance);
    session.home.installApplication(
        QStringLiteral("recorder"), QStringLiteral("Recorder"), threeMFTypes);
    session.script = session.home.project(QStringLiteral("Box"), boxScript());
    QVERIFY(session.home.startOn(session.script));
    QVERIFY(session.builtFinal());
    const auto shot = [&appearance](QWidget &window, const QString &name) {
        QVERIFY(WidgetTest::screenshot(window, name + QLatin1Char('-') + appearance));
    };

    QVERIFY(clickMenu(session.window(), QStringLiteral("Build"), session.action(C::export3MF)));
    auto *panel = shownWindow<QFileDialog>(QStringLiteral("exportPanel"));
    QVERIFY(panel);
    shot(*panel, QStringLiteral("save-panel"));
    const QString file = exportPath(session, QStringLiteral("box.3mf"));
    QDir().mkpath(QFileInfo(file).path());
    QVERIFY(answerFileDialog(QStringLiteral("exportPanel"), file));
    QDialog *offer = shownWindow<QDialog>(QStringLiteral("openWith"));
    QVERIFY(offer);
    shot(*offer, QStringLiteral("open-with"));
    QVERIFY(clickButton(*offer, QStringLiteral("Not now")));
    QTRY_VERIFY(!offer->isVisible());

    QAction *exports = session.action(C::exportMenu);
    QVERIFY(chooseFromPopup(
        [&] { QVERIFY(clickToolbar(session.window(), exports)); }, QStringLiteral("3MF…")));
    auto *sheet = shownWindowOf<ExportSheet>();
    QVERIFY(sheet);
    shot(*sheet, QStringLiteral("export-sheet"));
    QVERIFY(clickButton(*sheet, QStringLiteral("Cancel")));
    QTRY_VERIFY(!sheet->isVisible());

    QVERIFY(clickMenu(session.window(), QStringLiteral("Build"), session.action(C::batch)));
    auto *batch = shownWindowOf<BatchSheet>();
    QVERIFY(batch);
    shot(*batch, QStringLiteral("batch-sheet"));
    QVERIFY(clickButton(*batch, QStringLiteral("Cancel")));
    QTRY_VERIFY(!batch->isVisible());
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    TolvanTest::useTemporaryHome(home);
    // Each start has a home of its own; the GL driver's cache would follow it and be lost.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    QApplication application(argc, argv);
    TolvanApp::prepare();
    AppCommandsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appcommands.moc"
