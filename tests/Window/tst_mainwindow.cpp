// The main window's panes under a real X server: their size rules at the smallest window, the
// dividers and what they store, and screenshots of the window in both appearances.

#include "WidgetTest.h"

#include "../Stage/StagePicture.h"
#include "../Studio/StudioFixture.h"

#include "App/Stage/PreviewView.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Theme/Accent.h"
#include "App/Window/LayoutSettings.h"
#include "App/Window/MainLayout.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"
#include "App/Window/PaneFit.h"
#include "App/Window/PaneSize.h"
#include "App/Window/PaneSplitter.h"

#include "WexaCore/Library/Samples.h"

#include <QFile>
#include <QJsonValue>
#include <QLayout>
#include <QSplitterHandle>
#include <QtTest>

#include <cmath>
#include <memory>
#include <numeric>

Q_DECLARE_METATYPE(QList<PaneFit::Want>)

namespace {

using StudioTest::Home;

// A started window model and its main window, shown and active.
struct Shown
{
    // Members are destroyed in reverse order, so the window goes before the model it was built on.
    std::unique_ptr<Studio> studio;
    std::unique_ptr<MainWindow> window;
};

// Builds the model first and the window on top of it, with panes made from the same model. Both
// live on the heap, so returning the struct moves only the pointers and the window's reference to
// the model stays valid. The caller still has to wait for StudioTest::started() and for the window
// to be exposed.
Shown show(StudioEnvironment environment, QSize size)
{
    Shown shown;
    shown.studio = std::make_unique<Studio>(environment);
    shown.window
        = std::make_unique<MainWindow>(*shown.studio, MainPanes::make(*shown.studio, nullptr));
    shown.window->resize(size);
    shown.window->show();
    return shown;
}

void showEveryPane(UserDefaults &defaults)
{
    defaults.setBool(QStringLiteral("showParameters"), true);
    defaults.setBool(QStringLiteral("showAgent"), true);
    defaults.setBool(QStringLiteral("showCode"), true);
}

// Drags the divider before `pane` by `offset` pixels along its splitter, as a hand would.
void drag(QWidget *pane, int offset)
{
    // The checks in here end only this helper, not the test that called it, so a caller has to
    // look at QTest::currentTestFailed() before going on.
    auto *splitter = qobject_cast<QSplitter *>(pane->parentWidget());
    QVERIFY(splitter);
    // The divider stands on the stage's side: after the sidebar, before every other pane.
    const int index = splitter->indexOf(pane);
    // handle(i) is the divider before the widget at i, and QSplitter keeps handle(0) hidden
    // because nothing stands before the first widget. A pane at index 0 is therefore dragged by
    // handle 1, the divider after it, and a pane at index 2 by handle 2.
    QSplitterHandle *handle = splitter->handle(index == 0 ? 1 : index);
    // The splitter shows the divider of a pane shown late when it next lays out.
    QVERIFY(handle);
    QTRY_VERIFY2(handle->isVisible(), qPrintable(pane->objectName()));
    const QPoint start = handle->rect().center();
    // Only the splitter's own axis moves: an offset of -60 gives (-60, 0) in a horizontal splitter
    // and (0, -60) in a vertical one.
    const QPoint step
        = splitter->orientation() == Qt::Horizontal ? QPoint(offset, 0) : QPoint(0, offset);
    QSignalSpy moved(splitter, &QSplitter::splitterMoved);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // One move: the handle follows the pointer, so a second point in its own coordinates
    // would land further away.
    QTest::mouseMove(handle, start + step);
    // Once the handle has followed the pointer, the pointer is back at the starting point in the
    // handle's own coordinates; releasing at start + step would count as a second displacement.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start);
    QCOMPARE(moved.count(), 1);
}

// The divider before the pane, once the splitter has laid out a pane shown late.
bool dividerShown(QWidget *pane)
{
    // Returns false when the divider is still hidden after the default timeout of qWaitFor(). The
    // pane has to sit directly in a QSplitter, and index 0 again means the divider after it.
    auto *splitter = qobject_cast<QSplitter *>(pane->parentWidget());
    const int index = splitter->indexOf(pane);
    return QTest::qWaitFor([&] { return splitter->handle(index == 0 ? 1 : index)->isVisible(); });
}

int along(const QWidget *pane, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? pane->width() : pane->height();
}

} // namespace

// A test that needs settings builds its own Home, so what one row stores cannot reach the next.
// The size rules and the title are checked as plain values. The other tests start a model and a
// window on it, and wait with the StudioTest helpers and the QTRY macros until the layout has
// followed before they measure or take a picture.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored value is a raw piece of JSON. A number outside 280 to 560 goes to the nearer end,
    // so 12 gives 280 and 4000 gives 560, and 300.4 becomes a whole 300. What is no usable number,
    // such as text or 1e999, gives the default of 380 and not an end of the range.
    void storedSizeIsClampedOnReading_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QByteArray() << 380;
        QTest::newRow("in range") << QByteArray("300.4") << 300;
        QTest::newRow("below the range") << QByteArray("12") << 280;
        QTest::newRow("above the range") << QByteArray("4000") << 560;
        QTest::newRow("negative") << QByteArray("-500") << 280;
        QTest::newRow("overflows to infinity") << QByteArray("1e999") << 380;
        QTest::newRow("text") << QByteArray("\"wide\"") << 380;
    }
    void storedSizeIsClampedOnReading()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        // Written by hand, as another program or an old version could have left it.
        Home home;
        const QString folder = home.path(QStringLiteral("hand"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Tolvan.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty row writes an empty object, so that the key is really absent. The stored bytes
        // go in as they are, which is why the text row brings its own quotation marks.
        file.write(stored.isEmpty() ? QByteArray("{}") : "{\"paramsWidth\": " + stored + "}");
        file.close();
        UserDefaults defaults(UserDefaults::standardDomain, folder);
        SettingsWriter writer(&defaults);
        QCOMPARE(LayoutSettings(writer).size(PaneSize::params), expected);
    }

    void panesShareTheRoom_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<PaneFit::Want>>("wants");
        QTest::addColumn<QList<int>>("expected");
        using Wants = QList<PaneFit::Want>;
        QTest::newRow("room for all")
            << 1200 << Wants {{380, 280}, {380, 280}} << QList<int> {380, 380};
        // With 200 kept for the stage, 700 is left for panes that want 940. Both get their minimum
        // of 280, and the remaining 140 is split by what each wants beyond it, 280 against 100:
        // 140 * 280 / 380 is 103 and 140 * 100 / 380 is 36 in whole pixels, giving 383 and 316.
        // Rounding down leaves one pixel over.
        QTest::newRow("short, shared by spare size")
            << 900 << Wants {{560, 280}, {380, 280}} << QList<int> {383, 316};
        // Only 300 is left beside the stage, less than the 560 of both minimums together. The
        // panes keep their minimums all the same, and the sum of 760 exceeds the room.
        QTest::newRow("below every minimum")
            << 500 << Wants {{560, 280}, {380, 280}} << QList<int> {280, 280};
        QTest::newRow("want below minimum") << 1200 << Wants {{10, 280}} << QList<int> {280};
        QTest::newRow("no panes") << 100 << Wants {} << QList<int> {};
    }
    void panesShareTheRoom()
    {
        QFETCH(int, room);
        QFETCH(QList<PaneFit::Want>, wants);
        QFETCH(QList<int>, expected);
        const QList<int> sizes = PaneFit::fit(room, 200, wants);
        QCOMPARE(sizes, expected);
        int used = 200;
        for (int i = 0; i < sizes.size(); ++i) {
            QVERIFY(sizes[i] >= wants[i].minimum);
            used += sizes[i];
        }
        // The stage can be promised its minimum only when all minimums fit together. With 500 of
        // room they need 760, so that row skips the check on the sum. The row without panes skips
        // it too, as the stage's 200 exceeds its room of 100.
        const bool minimumsFit
            = std::accumulate(wants.cbegin(), wants.cend(), 200,
                  [](int sum, const PaneFit::Want &w) { return sum + w.minimum; })
            <= room;
        if (minimumsFit)
            QVERIFY2(used <= room, "the stage lost its minimum");
    }

    void smallestWindowKeepsEveryPane()
    {
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        showEveryPane(home.defaults());
        // The widest stored panes, so the layout has to give way.
        home.defaults().setDouble(QStringLiteral("paramsWidth"), 560);
        home.defaults().setDouble(QStringLiteral("agentWidth"), 560);
        home.defaults().setDouble(QStringLiteral("codeHeight"), 600);
        home.defaults().setDouble(QStringLiteral("stripHeight"), 400);
        home.defaults().setStringList(QStringLiteral("imported"), {script});
        Shown shown = show(home.environment(), MainWindow::designMinimum);
        QVERIFY(StudioTest::started(*shown.studio));
        QVERIFY(StudioTest::opened(*shown.studio, script));
        // Asks for the smallest size once more now that the open script has brought in the source
        // and strip panes, so the checks below see the full set.
        shown.window->resize(MainWindow::designMinimum);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        // Qt bounds resize() by the minimum size, so this holds only while the panes' own minimums
        // have not pushed the window's past the design size.
        QCOMPARE(shown.window->size(), MainWindow::designMinimum);

        const MainPanes &panes = shown.window->layoutOfPanes().panes();
        struct Rule
        {
            QWidget *pane;
            Qt::Orientation orientation;
            int minimum;
        };
        // Panes beside each other are measured by width and stacked ones by height. The stage has
        // neighbours on both axes and is listed twice.
        const Rule rules[] = {
            {panes.sidebar, Qt::Horizontal, PaneSize::sidebar.minimum},
            {panes.inspector, Qt::Horizontal, PaneSize::params.minimum},
            {panes.chat, Qt::Horizontal, PaneSize::agent.minimum},
            {panes.source, Qt::Vertical, PaneSize::code.minimum},
            {panes.strip, Qt::Vertical, PaneSize::strip.minimum},
            {panes.stage, Qt::Horizontal, MainLayout::stageMinimum.width()},
            {panes.stage, Qt::Vertical, MainLayout::stageMinimum.height()},
        };
        for (const Rule &rule : rules) {
            QVERIFY2(rule.pane->isVisible(), qPrintable(rule.pane->objectName()));
            QVERIFY2(along(rule.pane, rule.orientation) >= rule.minimum,
                qPrintable(rule.pane->objectName() + QStringLiteral(" is ")
                    + QString::number(along(rule.pane, rule.orientation))));
        }
        // Nothing lies outside the window: the panes share its width.
        const int right = panes.chat->mapTo(shown.window.get(), QPoint(panes.chat->width(), 0)).x();
        QVERIFY(right <= shown.window->width());
        // Giving way leaves the stored sizes alone.
        QCOMPARE(home.defaults().doubleValue(QStringLiteral("paramsWidth")), 560.0);
        QVERIFY(dividerShown(panes.strip));
        QVERIFY(WidgetTest::screenshot(*shown.window, QStringLiteral("mainwindow-smallest")));
    }

    void windowGrowsItsMinimumForWiderPanes()
    {
        Home home;
        home.skipSamples();
        showEveryPane(home.defaults());
        // The model and the panes are made here and not through show(), because the panes' minimum
        // widths have to be raised before the window is built around them.
        Studio studio(home.environment());
        MainPanes panes = MainPanes::make(studio, nullptr);
        // A sidebar whose content needs more than the design allows for.
        panes.sidebar->setMinimumWidth(PaneSize::sidebar.maximum);
        panes.inspector->setMinimumWidth(PaneSize::params.maximum);
        MainWindow window(studio, panes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.minimumWidth() > MainWindow::designMinimum.width());
        // Asking for less than the minimum must leave the window at its larger minimum, so that
        // the stage does not pay for the wider panes.
        window.resize(MainWindow::designMinimum);
        QTRY_VERIFY(panes.stage->width() >= MainLayout::stageMinimum.width());
        QVERIFY(window.width() >= window.minimumWidth());
        // Hiding the chat gives the room back.
        const int withChat = window.minimumWidth();
        home.defaults().setBool(QStringLiteral("showAgent"), false);
        QTRY_VERIFY(window.minimumWidth() < withChat);
    }

    void withoutScriptTheStageStandsAlone()
    {
        Home home;
        home.skipSamples();
        // The source pane is switched on as well, so its absence below comes from the missing
        // script and not from the setting.
        showEveryPane(home.defaults());
        Shown shown = show(home.environment(), {1280, 800});
        QVERIFY(StudioTest::started(*shown.studio));
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        const MainPanes &panes = shown.window->layoutOfPanes().panes();
        QCOMPARE(shown.window->windowTitle(), QStringLiteral("Tolvan"));
        QVERIFY(panes.source->isHidden());
        QVERIFY(panes.strip->isHidden());
        QVERIFY(panes.inspector->isVisible());
        QVERIFY(panes.chat->isVisible());
        // The stage takes the whole height of its column.
        QCOMPARE(panes.stage->height(), panes.stage->parentWidget()->height());
    }

    // The offset is signed in screen direction. The starting size follows from each row: the
    // inspector goes from 380 by 60 to 440, the sidebar from 240 by 50 to 290, and the strip,
    // whose divider is pulled 30 down, from 132 to 102. The last three rows pull past a limit,
    // where the size is exact and the slack is 0: 380 + 400 would be 780, but the inspector ends
    // at 560.
    void dividerSizesSurviveARestart_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<Qt::Orientation>("axis");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        // The pointer grabs the divider within its grab area, a pixel or two off its line.
        QTest::addColumn<int>("slack");
        const auto wide = Qt::Horizontal;
        const auto tall = Qt::Vertical;
        // Away from the pane makes it larger: left for the side panes, up for the lower ones.
        QTest::newRow("inspector")
            << "Parameters" << wide << QStringLiteral("paramsWidth") << -60 << 440 << 3;
        QTest::newRow("chat") << "Agent" << wide << QStringLiteral("agentWidth") << -40 << 420 << 3;
        QTest::newRow("source") << "Source" << tall << QStringLiteral("codeHeight") << -50 << 248
                                << 3;
        QTest::newRow("strip") << "History" << tall << QStringLiteral("stripHeight") << 30 << 102
                               << 3;
        QTest::newRow("sidebar") << "Library" << wide << QStringLiteral("sidebarWidth") << 50 << 290
                                 << 3;
        QTest::newRow("inspector stops at its largest")
            << "Parameters" << wide << QStringLiteral("paramsWidth") << -400 << 560 << 0;
        QTest::newRow("strip stops at its smallest")
            << "History" << tall << QStringLiteral("stripHeight") << 300 << 96 << 0;
        QTest::newRow("sidebar stops at its largest")
            << "Library" << wide << QStringLiteral("sidebarWidth") << 400 << 340 << 0;
    }
    void dividerSizesSurviveARestart()
    {
        QFETCH(QString, pane);
        QFETCH(Qt::Orientation, axis);
        QFETCH(QString, key);
        QFETCH(int, offset);
        QFETCH(int, expected);
        QFETCH(int, slack);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        showEveryPane(home.defaults());
        home.defaults().setStringList(QStringLiteral("imported"), {script});
        // Named as the last script, it is opened by the model itself on starting, so the test only
        // waits for the model to settle and then checks which script is open.
        home.defaults().setString(QStringLiteral("lastScript"), script);
        double stored = 0;
        {
            // The enclosing block destroys the first window and model before the second pair
            // starts on the same settings folder.
            Shown shown = show(home.environment(), {1600, 1000});
            QVERIFY(StudioTest::started(*shown.studio));
            QVERIFY(StudioTest::settled(*shown.studio));
            QCOMPARE(shown.studio->scriptModel().script(), script);
            QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
            auto *widget = shown.window->findChild<QWidget *>(pane);
            QVERIFY(widget);
            drag(widget, offset);
            // A failed check inside drag() returns only from drag(), so the failure is passed on
            // here.
            if (QTest::currentTestFailed())
                return;
            const std::optional<double> written = home.defaults().doubleValue(key);
            QVERIFY(written);
            stored = *written;
            QCOMPARE(stored, double(along(widget, axis)));
            QVERIFY2(std::abs(stored - expected) <= slack, qPrintable(QString::number(stored)));
            // Brings pending changes to disk, because the second UserDefaults reads the folder and
            // not this object's memory.
            home.defaults().flush();
        }
        // A new process reads the settings file afresh.
        UserDefaults reread(UserDefaults::standardDomain, home.defaults().folder());
        StudioEnvironment environment = home.environment();
        // The environment only points at the settings, so reread is declared before the second
        // window and outlives it.
        environment.defaults = &reread;
        Shown again = show(environment, {1600, 1000});
        QVERIFY(StudioTest::started(*again.studio));
        QVERIFY(StudioTest::settled(*again.studio));
        QVERIFY(QTest::qWaitForWindowExposed(again.window.get()));
        auto *widget = again.window->findChild<QWidget *>(pane);
        QTRY_COMPARE(double(along(widget, axis)), stored);
    }

    void titleNamesTheScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << "Tolvan";
        // A loose script is named by its own base name, hinge for hinge.scad. For a main.scad in a
        // src folder the folder above src gives the name, here Gear.
        QTest::newRow("loose script") << "/home/u/parts/hinge.scad"
                                      << "hinge \u2014 hinge.scad";
        QTest::newRow("main in src") << "/home/u/Gear/src/main.scad"
                                     << "Gear \u2014 main.scad";
    }
    void titleNamesTheScript()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(
            MainWindow::title(script.isEmpty() ? std::nullopt : std::optional(script)), expected);
    }

    void screenshotsWithASample_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("accent");
        QTest::newRow("light") << "light"
                               << "#1A9951";
        QTest::newRow("dark") << "dark"
                              << "#3A6FD8";
    }
    void screenshotsWithASample()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, accent);
        Home home;
        // Appearance and accent are process-wide. They are set before the window is built, so that
        // its first palette already has them, and put back at the end so that what runs next
        // starts from light and the default accent.
        Theme::setAppearance(appearance == QStringLiteral("dark") ? Theme::Appearance::dark
                                                                  : Theme::Appearance::light);
        Theme::setAccent(Accent::color(accent));
        home.defaults().setBool(QStringLiteral("showCode"), true);
        Shown shown = show(home.environment(), {1280, 800});
        QVERIFY(StudioTest::started(*shown.studio));
        const QString sample = home.path(QStringLiteral("Documents/Tolvan/Samples/")
            + Samples::all().at(5).name + QStringLiteral("/src/main.scad"));
        QVERIFY(QFile::exists(sample));
        QVERIFY(StudioTest::opened(*shown.studio, sample));
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        QCOMPARE(shown.window->windowTitle(), MainWindow::title(sample));
        // Compared as rgb() so that only the 8-bit channels count; two QColor objects of the same
        // colour can differ in how they store it.
        QCOMPARE(
            shown.window->palette().color(QPalette::Highlight).rgb(), Accent::color(accent).rgb());
        QVERIFY(dividerShown(shown.window->layoutOfPanes().panes().strip));
        // The picture shows the window at rest: the opening build done, its part drawn on the
        // stage, the panes redrawn.
        QVERIFY(StudioTest::settledBuild(*shown.studio));
        QVERIFY(StagePicture::waitFor(*shown.window->findChild<PreviewView *>()));
        WidgetTest::settleForScreenshot(100);
        QVERIFY(WidgetTest::screenshot(
            *shown.window, QStringLiteral("mainwindow-sample-") + appearance));
        Theme::setAppearance(Theme::Appearance::light);
        Theme::setAccent(Accent::color(Accent::defaultHex()));
    }
};

// Qt Test runs the private slots as tests and feeds each from the slot of the same name plus
// _data, where there is one. The .moc file is included below because a Q_OBJECT class defined in a
// .cpp file needs its generated code there.
TOLVAN_WIDGET_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
