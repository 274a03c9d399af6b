// The settings window of the real application: opened from the main window's commands, its
// sidebar and panes, and every setting it edits written through to the same store the window
// model reads, with the main window following at once.

#include "InstallFixture.h"
#include "WidgetTest.h"

#include "../Stage/StagePicture.h"
#include "../Studio/StudioFixture.h"

#include "App/Printing/ColourSwatches.h"
#include "App/Printing/LibraryPane.h"
#include "App/Printing/PrintersPane.h"
#include "App/Printing/SlicersPane.h"
#include "App/Settings/GeneralPane.h"
#include "App/Settings/McpPane.h"
#include "App/Settings/OpenSCADPane.h"
#include "App/Settings/ProvidersPane.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/SegmentedPicker.h"
#include "App/Stage/Stage.h"
#include "App/Studio/OpenSCADInstaller.h"
#include "App/Theme/Accent.h"
#include "App/Window/MainWindow.h"
#include "App/Window/TolvanApp.h"
#include "App/Window/WindowActions.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Scripts/ScadFormat.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QToolButton>

#include <cmath>
#include <functional>

using StudioTest::Home;

namespace {

// The application over a home of its own, with its main window up.
struct App
{
    // Declared before the application because members are destroyed in reverse order: the
    // application goes first, while the home it was given its environment and paths from still
    // exists.
    Home home;
    std::unique_ptr<TolvanApp> app;

    App()
    {
        // The home is prepared before the application is built over it, and start() comes last.
        // The accessors below dereference what they get without a check, so they rely on start()
        // having put the main window up.
        home.skipSamples();
        app = std::make_unique<TolvanApp>(home.environment(), home.path(QStringLiteral("channel")));
        app->start({});
    }

    Studio &studio() { return app->studio(); }
    MainWindow &window() { return *app->mainWindow(); }

    // Gets the window by the user's route, the preferences command, but only when none is open, so
    // repeated calls return the same window. After a close the next call opens a new one, and
    // references taken from the old window or its panes must not be used again.
    SettingsWindow &settings()
    {
        // The command has to open the window before trigger() returns, since the pointer is
        // dereferenced straight afterwards without running the event loop.
        if (!app->settingsWindow())
            window().actions().action(WindowActions::Command::preferences)->trigger();
        return *app->settingsWindow();
    }

    // Selecting comes first, so the pane is the visible one when a test clicks it or grabs its
    // pixels; calling this therefore also changes the section shown. The cast is not checked, so
    // Pane must be the class that belongs to the section.
    template <typename Pane> Pane &pane(SettingsSection section)
    {
        settings().select(section);
        return *qobject_cast<Pane *>(settings().pane(section));
    }

    // What the settings file on disk holds under the key, read by a store of its own.
    QJsonValue stored(const QString &key)
    {
        // Pending changes are written out first; without this the second store could read a file
        // older than the value just set, and the test would depend on when the write happens.
        home.defaults().flush();
        const UserDefaults disk(UserDefaults::standardDomain, home.path(".config/Tolvan"));
        // A key missing from the file comes back as a JSON null, so a comparison with an expected
        // value fails with a readable message.
        return disk.jsonValue(key).value_or(QJsonValue());
    }
};

// A gesture on the settings window, and what the window model and the main window must show
// afterwards: empty when they show it, else what they show instead.
using Gesture = std::function<void(App &)>;
using Effect = std::function<QString(App &)>;

// Replaces a field's text by key events alone, so the field's own input handling takes part. The
// old text is cleared first, or typing 12 into a field showing 24 would mix the two, and Return
// commits the entry.
void retype(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Turns a check into the convention of Effect. The text must not be empty when the check can fail,
// because an empty result counts as a pass; it is built on every call, whether or not it is
// needed.
QString expect(bool ok, const QString &seen)
{
    return ok ? QString() : seen;
}

// How far apart two colours look, as the distance of their red, green and blue; a shade of
// the same grey is some 20 to 40 apart.
double apart(const QColor &a, const QColor &b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}
constexpr double distinct = 48;

// The colour of the settings window at a point of one of its widgets, as it is drawn.
QColor drawnAt(QWidget &widget, QPoint at)
{
    // The whole window is grabbed, not the widget alone, so that whatever lies behind a
    // transparent part is in the picture. The mapped point is used directly as an image pixel,
    // which holds at a device pixel ratio of 1.
    QWidget *window = widget.window();
    return window->grab().toImage().pixelColor(widget.mapTo(window, at));
}

// The chosen appearance segment stands apart from the others: the fill beside its symbol
// against the fill of a segment not chosen.
QString chosenSegmentStandsOut(SegmentedPicker &picker)
{
    // The comparison needs a segment that is not chosen: segment 0 serves unless it is the chosen
    // one, and then segment 1 does. With Dark chosen, segment 2 is compared with segment 0. The
    // picker needs at least two options and a current one.
    const int chosen = picker.current();
    QToolButton *on = picker.option(chosen);
    QToolButton *off = picker.option(chosen == 0 ? 1 : 0);
    // Four pixels from the left edge at half height lies on the fill and clear of the symbol. The
    // same point is used for both segments, so they are expected to be of like size.
    const QPoint inside(4, on->height() / 2);
    const QColor onFill = drawnAt(*on, inside);
    const QColor offFill = drawnAt(*off, inside);
    return expect(apart(onFill, offFill) >= distinct, onFill.name() + " beside " + offFill.name());
}

// A check box's outline shows on the pane around it.
QString checkBoxOutlined(QCheckBox &box)
{
    // The style works out the indicator's place from the option, so the option must first take the
    // box's own rectangle, state and palette. The resulting rectangle is in the box's coordinates.
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator
        = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    // The middle of the left edge meets the outline and not the tick, so the check works for
    // ticked and unticked boxes alike. The second sample lies two pixels further left; if the
    // indicator starts at 0 that is x = -2, outside the box, which still works because the sample
    // is taken from the window's picture.
    const QPoint edge(indicator.left(), indicator.center().y());
    const QColor outline = drawnAt(box, edge);
    const QColor around = drawnAt(box, edge - QPoint(2, 0));
    return expect(apart(outline, around) >= distinct, outline.name() + " on " + around.name());
}

} // namespace

// Test data columns hold their values through Qt's meta-type system, which has to be told of these
// two function types. The macro specialises a Qt template, so it must stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)
Q_DECLARE_METATYPE(Effect)

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensFromTheMainWindowOnce()
    {
        App app;
        QVERIFY(!app.app->settingsWindow());
        app.window().actions().action(WindowActions::Command::preferences)->trigger();
        // A QPointer becomes null when the window is deleted, which is how the end of this test
        // can tell that closing destroyed it. A plain pointer would be left dangling.
        QPointer<SettingsWindow> first = app.app->settingsWindow();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(first->isWindow());
        QVERIFY(!first->isModal());
        // It does not keep the application running once the main window has closed.
        QVERIFY(!first->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(first->size(), SettingsWindow::fixedSize);
        // Any pane but General would do: a new window starts on General, so finding Slicers later
        // proves that this window was kept and its section left alone.
        first->select(SettingsSection::slicers);

        // The stage's "set up" asks the same window, which keeps its pane while it stays open.
        auto *stage = app.window().findChild<Stage *>();
        QVERIFY(stage);
        // The signal is emitted directly, so the test covers the connection to the settings window
        // without first bringing the stage into a state that offers "set up".
        Q_EMIT stage->settingsRequested();
        QCOMPARE(app.app->settingsWindow(), first.data());
        QCOMPARE(first->section(), SettingsSection::slicers);

        // Closed, it goes; the next one starts on General.
        first->close();
        // The deletion may come only after close() has returned, so this keeps the event loop
        // running until the pointer is null. The command is triggered after that, to be sure it
        // makes a new window.
        QTRY_VERIFY(!first);
        app.window().actions().action(WindowActions::Command::preferences)->trigger();
        QVERIFY(app.app->settingsWindow());
        QCOMPARE(app.app->settingsWindow()->section(), SettingsSection::general);
    }

    void sidebarListsEveryPane()
    {
        App app;
        SettingsWindow &settings = app.settings();
        QListWidget *sidebar = settings.sidebar();
        QStringList titles;
        for (int at = 0; at < sidebar->count(); ++at) {
            titles.append(sidebar->item(at)->text());
            QVERIFY2(!sidebar->item(at)->icon().isNull(), qPrintable(titles.last()));
        }
        QCOMPARE(titles,
            QStringList({"General", "OpenSCAD", "Library", "Printers", "Slicers", "Providers",
                "External MCP"}));
        QCOMPARE(sidebar->width(), SettingsWindow::sidebarWidth);
        QCOMPARE(settings.section(), SettingsSection::general);
        QCOMPARE(sidebar->currentRow(), 0);
        // Each section must survive the trip to its raw name and back. The capitalised sidebar
        // title is not a raw name, so the line after the loop expects no section for it.
        for (SettingsSection section : SettingsSections::all)
            QCOMPARE(SettingsSections::fromRaw(SettingsSections::raw(section)), section);
        QCOMPARE(SettingsSections::fromRaw(QStringLiteral("General")), std::nullopt);

        // A click on a row shows its pane.
        sidebar->setCurrentRow(5);
        // Rows count from 0, so row 5 is the sixth title, Providers. Changing the order of the
        // sidebar means changing this number as well as the list above.
        QCOMPARE(settings.section(), SettingsSection::providers);
        QVERIFY(qobject_cast<ProvidersPane *>(settings.pane(SettingsSection::providers)));
        QVERIFY(settings.pane(SettingsSection::providers)->isVisible());
        // These panes are fetched without being selected. The casts confirm the pairs of section
        // and class that App::pane() takes for granted in the other tests.
        QVERIFY(qobject_cast<PrintersPane *>(settings.pane(SettingsSection::printers)));
        QVERIFY(qobject_cast<SlicersPane *>(settings.pane(SettingsSection::slicers)));
        QVERIFY(qobject_cast<LibraryPane *>(settings.pane(SettingsSection::library)));
        QVERIFY(qobject_cast<McpPane *>(settings.pane(SettingsSection::mcp)));
        QVERIFY(qobject_cast<OpenSCADPane *>(settings.pane(SettingsSection::openscad)));
        QVERIFY(!settings.pane(SettingsSection::general)->isVisible());
    }

    // Nothing has written a setting in this fresh home, so each value seen here is the fallback
    // for an absent key. Other tests lean on these: a single click on a switch turns it the
    // opposite way from what is checked here.
    void firstOpenShowsTheDefaults()
    {
        App app;
        auto &general = app.pane<GeneralPane>(SettingsSection::general);
        QCOMPARE(general.appearance()->current(), 0);
        QCOMPARE(general.appearance()->option(0)->toolTip(), QStringLiteral("System"));
        QCOMPARE(general.appearance()->option(2)->toolTip(), QStringLiteral("Dark"));
        QCOMPARE(general.accent()->buttons().size(), 16);
        QCOMPARE(general.accent()->selected(), std::optional<qsizetype>(0));
        QCOMPARE(general.accent()->buttons().at(0)->toolTip(), QStringLiteral("#C55100"));
        QVERIFY(!general.formatOnSave()->isChecked());
        QCOMPARE(general.previewFacets()->value(), 24);
        QVERIFY(general.shareUsage()->isChecked());
        QCOMPARE(general.version()->text(), GeneralPane::appVersion());
        QVERIFY(general.version()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // What the usage switch says is what a count carries: every kind and every field.
    void usageTextNamesEverythingSent()
    {
        const QString text = GeneralPane::usageText;
        for (const char *word : {"launch", "build", "export", "paint", "install ID", "day",
                 "version", "system", "program's name"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
        App app;
        auto &general = app.pane<GeneralPane>(SettingsSection::general);
        QVERIFY(general.shareUsage()->toolTip().contains(QStringLiteral("paint")));
        bool shown = false;
        // The label is looked for by its whole text and must also be visible, so neither a
        // shortened text nor a hidden label passes.
        for (const QLabel *label : general.findChildren<QLabel *>())
            shown = shown || (label->text() == text && label->isVisible());
        QVERIFY(shown);
    }

    // The two parts are optional so that a missing one differs from an empty one. A missing
    // version is replaced by "dev" and a missing build drops the brackets, so no version with
    // build 88 reads "dev (88)".
    void appVersion_data()
    {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("shown");
        const std::optional<QString> none;
        QTest::newRow("both") << std::optional<QString>("1.4") << std::optional<QString>("88")
                              << "1.4 (88)";
        QTest::newRow("version only") << std::optional<QString>("1.4") << none << "1.4";
        QTest::newRow("build only") << none << std::optional<QString>("88") << "dev (88)";
        QTest::newRow("neither") << none << none << "dev";
    }
    void appVersion()
    {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, shown);
        QCOMPARE(GeneralPane::appVersion(version, build), shown);
    }

    // Each row is a gesture, the key and value it must leave in the store, and an effect to look
    // for. The functions run after this one has returned, so those that use the two helpers below
    // capture them by copy; a reference would dangle.
    void settingsWriteThrough_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<Effect>("effect");

        // The pane is looked up afresh on each use, which also selects it again, so an effect sees
        // the pane of the window then open. The return type is spelled out because deduction would
        // drop the reference and try to copy a widget.
        const auto general = [](App &app) -> GeneralPane & {
            return app.pane<GeneralPane>(SettingsSection::general);
        };
        const auto mcp
            = [](App &app) -> McpPane & { return app.pane<McpPane>(SettingsSection::mcp); };

        QTest::newRow("appearance dark")
            << Gesture([=](App &app) {
                   QTest::mouseClick(general(app).appearance()->option(2), Qt::LeftButton);
               })
            << "appearance" << QJsonValue("dark") << Effect([=](App &app) {
                   // The palette is read from the main window, not the settings window, to show
                   // that the choice reaches the rest of the application and not just the pane
                   // where it was made.
                   const QColor window = app.window().palette().color(QPalette::Window);
                   return expect(Theme::appearance() == Theme::Appearance::dark
                           && window == QColor(Theme::Colors::bg.dark)
                           && general(app).appearance()->current() == 2,
                       window.name());
               });
        QTest::newRow("appearance light")
            << Gesture([=](App &app) {
                   QTest::mouseClick(general(app).appearance()->option(1), Qt::LeftButton);
               })
            << "appearance" << QJsonValue("light") << Effect([](App &app) {
                   const QColor window = app.window().palette().color(QPalette::Window);
                   return expect(Theme::appearance() == Theme::Appearance::light
                           && window == QColor(Theme::Colors::bg.light),
                       window.name());
               });
        // The chosen segment and the check boxes show in either appearance, not only in the
        // one the controls were drawn in first.
        QTest::newRow("appearance dark, controls keep their marks") << Gesture([=](App &app) {
            QTest::mouseClick(general(app).appearance()->option(2), Qt::LeftButton);
        }) << "appearance" << QJsonValue("dark") << Effect([=](App &app) {
            GeneralPane &pane = general(app);
            QStringList seen = {chosenSegmentStandsOut(*pane.appearance())};
            for (QCheckBox *box : {pane.formatOnSave(), pane.shareUsage()})
                seen.append(checkBoxOutlined(*box));
            // Checks that passed gave empty strings; with those removed only failures are joined.
            // If nothing failed the list is empty and joins to an empty string, which is a pass.
            seen.removeAll(QString());
            return seen.join(QStringLiteral("; "));
        });
        QTest::newRow("appearance light, the chosen segment stands out") << Gesture([=](App &app) {
            QTest::mouseClick(general(app).appearance()->option(1), Qt::LeftButton);
        }) << "appearance" << QJsonValue("light") << Effect([=](App &app) {
            return chosenSegmentStandsOut(*general(app).appearance());
        });
        // The stage draws its picture again in the new colours, without waiting for a move of
        // the camera.
        QTest::newRow("appearance dark, the stage at once") << Gesture([=](App &app) {
            const QString script = app.home.project(QStringLiteral("Box"), StudioTest::boxScript());
            // A QVERIFY inside a gesture leaves only the gesture, not the test function.
            // settingsWriteThrough() therefore asks whether the test has already failed before it
            // goes on.
            QVERIFY(StudioTest::openedAndBuilt(app.studio(), script));
            PreviewView *view = nullptr;
            // The view is looked up again on each try, since it may appear only once the build is
            // done. The assignment sits inside the condition so that view holds the last one found
            // when the wait ends.
            QTRY_VERIFY((view = app.window().findChild<PreviewView *>()) && view->isVisible()
                && app.studio().builds().mesh());
            // A picture must be there before the appearance changes; otherwise the effect could be
            // satisfied by a first drawing in dark colours and would not test drawing again.
            QVERIFY(StagePicture::waitFor(*view));
            QTest::mouseClick(general(app).appearance()->option(2), Qt::LeftButton);
        }) << "appearance" << QJsonValue("dark") << Effect([](App &app) {
            auto *view = app.window().findChild<PreviewView *>();
            if (!view || !StagePicture::waitFor(*view))
                return QStringLiteral("no picture");
            const QImage picture = view->grab().toImage();
            picture.save(WidgetTest::screenshotFolder() + "/settings-stage-dark.png");
            // The background and the bed's grid: none of the light picture is left.
            int light = 0;
            int dark = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    // The mask drops the alpha byte, so an opaque pixel 0xFF112233 becomes
                    // 0x112233 and can be compared with the theme's plain colour numbers.
                    const QRgb pixel = picture.pixel(x, y) & 0xFFFFFF;
                    light += pixel == Theme::Colors::bg.light
                        || pixel == Theme::Colors::borderSubtle.light;
                    dark += pixel == Theme::Colors::bg.dark
                        || pixel == Theme::Colors::borderSubtle.dark;
                }
            }
            // Both halves are needed: a single light pixel means part of the old picture is left,
            // while no dark pixel at all would mean that the picture shows neither theme.
            return expect(light == 0 && dark > 0,
                QStringLiteral("%1 pixels of the light picture, %2 of the dark")
                    .arg(light)
                    .arg(dark));
        });
        QTest::newRow("accent preset")
            << Gesture([=](App &app) {
                   QTest::mouseClick(general(app).accent()->buttons().at(8), Qt::LeftButton);
               })
            << "accentHex" << QJsonValue("#0090FF") << Effect([=](App &app) {
                   // The highlight role of the main window's palette must carry the accent, as
                   // must the theme and the ringed swatch. Index 8 is the preset whose value is
                   // stored as #0090FF.
                   const QColor highlight = app.window().palette().color(QPalette::Highlight);
                   return expect(highlight == QColor(0x0090FF) && Theme::accent() == highlight
                           && general(app).accent()->selected() == 8,
                       highlight.name());
               });
        QTest::newRow("custom colour equal to a preset") << Gesture([=](App &app) {
            ColourSwatches *accent = general(app).accent();
            QTest::mouseClick(accent->customButton(), Qt::LeftButton);
            QTRY_VERIFY(accent->chooser());
            // These parts spell #46A758, the preset at index 4. The chosen colour must be stored
            // in upper case, since a preset is matched letter for letter, and its swatch is then
            // ringed as if it had been clicked.
            accent->chooser()->setCurrentColor(QColor(0x46, 0xa7, 0x58));
            accent->chooser()->accept();
        }) << "accentHex" << QJsonValue("#46A758") << Effect([=](App &app) {
            return expect(
                general(app).accent()->selected() == 4 && Theme::accent() == QColor(0x46A758),
                Theme::accent().name());
        });
        QTest::newRow("format on save")
            << Gesture([=](App &app) {
                   QTest::mouseClick(general(app).formatOnSave(), Qt::LeftButton);
               })
            << "formatOnSave" << QJsonValue(true) << Effect([](App &app) {
                   // The next save of a script re-indents it.
                   const QString messy = QStringLiteral("width = 20; // [10:100]\n"
                                                        "module box() {\n"
                                                        "cube([width, 10, 5]);   \n"
                                                        "}\n"
                                                        "box();\n");
                   const QString script = app.home.project(QStringLiteral("Messy"), messy);
                   if (!StudioTest::opened(app.studio(), script))
                       return QStringLiteral("the script did not open");
                   // The added line break makes the source differ from the file on disk, so there
                   // is a change to save. The expected text is therefore formatted from the source
                   // with that break.
                   app.studio().scriptModel().editSource(messy + QStringLiteral("\n"));
                   app.studio().scriptModel().saveSource();
                   const QString saved = QString::fromUtf8(Home::contents(script));
                   // The second condition keeps the check honest: if the formatter returned its
                   // input unchanged, the first alone would pass without any formatting having
                   // been done.
                   return expect(saved == ScadFormat::format(messy + QStringLiteral("\n"))
                           && saved != messy + QStringLiteral("\n"),
                       saved);
               });
        QTest::newRow("preview facets typed")
            << Gesture([=](App &app) { retype(general(app).previewFacets(), "12"); })
            << "previewFacets" << QJsonValue(12) << Effect([](App &app) {
                   BuildsModel &builds = app.studio().builds();
                   builds.setPreviewing(true);
                   auto *pill = app.window().findChild<QAbstractButton *>("previewSwitch");
                   const QString help = pill ? pill->toolTip() : QString();
                   return expect(
                       builds.previewFacets() == 12 && help.contains(QStringLiteral("12 facets")),
                       help);
               });
        QTest::newRow("preview facets stop at 64") << Gesture([=](App &app) {
            QSpinBox *facets = general(app).previewFacets();
            // The limit itself is typed first, so the Up key then asks for 65 and must be refused.
            // The next row does the same at the lower end, where Down from 3 asks for 2.
            retype(facets, "64");
            QTest::keyClick(facets, Qt::Key_Up);
        }) << "previewFacets" << QJsonValue(64) << Effect([=](App &app) {
            return expect(app.studio().builds().previewFacets() == 64
                    && general(app).previewFacets()->value() == 64,
                QString::number(general(app).previewFacets()->value()));
        });
        QTest::newRow("preview facets stop at 3") << Gesture([=](App &app) {
            QSpinBox *facets = general(app).previewFacets();
            retype(facets, "3");
            QTest::keyClick(facets, Qt::Key_Down);
        }) << "previewFacets" << QJsonValue(3) << Effect([](App &app) {
            return expect(app.studio().builds().previewFacets() == 3,
                QString::number(app.studio().builds().previewFacets()));
        });
        QTest::newRow("usage counts off")
            << Gesture(
                   [=](App &app) { QTest::mouseClick(general(app).shareUsage(), Qt::LeftButton); })
            << "shareUsage" << QJsonValue(false) << Effect([](App &app) {
                   return expect(!app.studio().services().shareUsage(), "still sharing");
               });
        QTest::newRow("web search on")
            << Gesture([=](App &app) { QTest::mouseClick(mcp(app).webSearch(), Qt::LeftButton); })
            << "webSearchEnabled" << QJsonValue(true) << Effect([](App &app) {
                   return expect(app.studio().services().webSearchEnabled(), "still off");
               });
        QTest::newRow("server on") << Gesture(
            [=](App &app) { QTest::mouseClick(mcp(app).serverSwitch(), Qt::LeftButton); })
                                   << "mcpEnabled" << QJsonValue(true) << Effect([=](App &app) {
                                          // Turning the server on must also reveal its rows, which
                                          // are hidden while it is off; the port field stands for
                                          // them here.
                                          return expect(app.studio().services().mcpEnabled()
                                                  && mcp(app).portField()->isVisible(),
                                              "the server's rows are hidden");
                                      });
        QTest::newRow("port typed below the range") << Gesture([=](App &app) {
            QTest::mouseClick(mcp(app).serverSwitch(), Qt::LeftButton);
            // The port is stored as typed, 80, even though the server will not listen there. The
            // setting and the port in use are separate values, and this row checks both.
            retype(mcp(app).portField(), "80");
        }) << "mcpPort" << QJsonValue(80) << Effect([=](App &app) {
            // The server moves to the lowest port it may take, or one after it; the pane names
            // the port it really holds.
            const MCPServer &server = app.studio().mcp();
            // The server starts and the address label follows in their own time, so the wait
            // covers both. If 1024 is taken the server may hold 1025, and the label must then say
            // 1025; the accepted range ends before 1024 + portsTried.
            const bool moved = QTest::qWaitFor([&] {
                return server.running() && server.port() >= 1024
                    && server.port() < 1024 + MCPServer::portsTried
                    && mcp(app).address()->text()
                    == QStringLiteral("http://127.0.0.1:%1/mcp").arg(server.port());
            });
            const QString address = mcp(app).address()->text();
            const QString expected = QStringLiteral("http://127.0.0.1:%1/mcp").arg(server.port());
            return expect(moved && app.studio().services().mcpPort() == 80 && server.port() >= 1024
                    && server.port() < 1024 + MCPServer::portsTried && address == expected
                    && mcp(app).configText().contains(expected),
                address);
        });
        // The install is the window model's: closing the settings window does not lose it.
        QTest::newRow("OpenSCAD installed after the settings window closed")
            << Gesture([](App &app) {
                   // Nothing found, so the pane offers to install it.
                   app.home.defaults().setString(
                       QStringLiteral("openscadPath"), QStringLiteral("/nowhere/openscad"));
                   const InstallTest::FakeFlatpak flatpak(InstallTest::installingFlatpak("1"));
                   auto &pane = app.pane<OpenSCADPane>(SettingsSection::openscad);
                   auto *install = pane.findChild<QPushButton *>(QStringLiteral("install"));
                   QVERIFY(install && install->isVisible());
                   QTest::mouseClick(install, Qt::LeftButton);
                   QVERIFY(pane.installer().running());
                   // Closing destroys the window along with its pane, so the earlier pane
                   // reference is dead once this pointer is null. What follows goes through the
                   // newly opened pane.
                   QPointer<SettingsWindow> window = app.app->settingsWindow();
                   window->close();
                   QTRY_VERIFY(!window);
                   // Opened again while it runs, the pane shows that install, and offers no
                   // second one.
                   auto &again = app.pane<OpenSCADPane>(SettingsSection::openscad);
                   QVERIFY(again.installer().running());
                   auto *step = again.findChild<QLabel *>(QStringLiteral("installStep"));
                   QVERIFY(step && step->isVisible());
                   QVERIFY(!again.findChild<QPushButton *>(QStringLiteral("install"))->isEnabled());
                   // The stored path changes to the flatpak launcher when the install has
                   // finished, which makes it the signal to wait for. The limit is 20 seconds,
                   // well above the default wait of these macros.
                   QTRY_COMPARE_WITH_TIMEOUT(
                       app.home.defaults().stringValue(QStringLiteral("openscadPath")),
                       std::optional(OpenSCADInstall::flatpakLauncher()), 20000);
               })
            << "openscadPath" << QJsonValue(OpenSCADInstall::flatpakLauncher())
            << Effect([](App &app) {
                   const std::optional<QString> used = app.studio().locateOpenSCAD();
                   return expect(used == OpenSCADInstall::flatpakLauncher(), used.value_or("none"));
               });
        QTest::newRow("port stepped")
            << Gesture([=](App &app) {
                   // The server goes on first because the port's controls are hidden until then.
                   // One step up from the default must give 8766, so a new default port or step
                   // size changes this row.
                   QTest::mouseClick(mcp(app).serverSwitch(), Qt::LeftButton);
                   QTest::mouseClick(mcp(app).portUp(), Qt::LeftButton);
               })
            << "mcpPort" << QJsonValue(8766) << Effect([=](App &app) {
                   return expect(app.studio().services().mcpPort() == 8766
                           && mcp(app).portField()->text() == QStringLiteral("8766"),
                       mcp(app).portField()->text());
               });
    }
    void settingsWriteThrough()
    {
        QFETCH(Gesture, gesture);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(Effect, effect);
        // Each row gets an application and a home of its own, so a setting written by one row
        // cannot satisfy or disturb another.
        App app;
        QVERIFY(StudioTest::started(app.studio()));
        // The settings window must be active before the gesture, because the rows that type need
        // keyboard focus to reach their fields.
        QVERIFY(WidgetTest::activate(app.settings()));
        gesture(app);
        if (QTest::currentTestFailed())
            return;
        // The value is checked in the live store first and then in the file. Comparing optionals
        // makes a key that was never written fail, even against a null value.
        QCOMPARE(app.home.defaults().jsonValue(key), std::optional<QJsonValue>(value));
        QCOMPARE(app.stored(key), value);
        // The new palette reaches the windows through the events of this turn of the loop.
        QCoreApplication::processEvents();
        const QString seen = effect(app);
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        // The theme is set through static functions and so outlives this row's application. It is
        // put back to light so that the next row does not start in dark.
        Theme::setAppearance(Theme::Appearance::light);
    }

    // The panes follow a setting however it changes, not only through their own controls.
    void panesFollowTheSettings()
    {
        // The changes below are made in the store or in the services, and most are compared at
        // once with no wait, so the panes must follow within the same call.
        App app;
        auto &general = app.pane<GeneralPane>(SettingsSection::general);
        UserDefaults &defaults = app.home.defaults();
        defaults.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
        QCOMPARE(general.appearance()->current(), 2);
        defaults.setString(QStringLiteral("appearance"), QStringLiteral("sepia"));
        // An appearance that is not known shows as System, index 0, and does not leave Dark
        // selected from the step before.
        QCOMPARE(general.appearance()->current(), 0);
        // Letter case counts: a lower-case preset rings no swatch.
        defaults.setString(QStringLiteral("accentHex"), QStringLiteral("#46a758"));
        QCOMPARE(general.accent()->selected(), std::nullopt);
        defaults.setString(QStringLiteral("accentHex"), QStringLiteral("#46A758"));
        QCOMPARE(general.accent()->selected(), std::optional<qsizetype>(4));
        defaults.setString(QStringLiteral("accentHex"), QStringLiteral("not a colour"));
        QCOMPARE(general.accent()->selected(), std::nullopt);
        // Text that is no colour gives the default accent, yet no swatch is ringed: the swatches
        // show what is stored, the theme what is used in its place.
        QCOMPARE(Theme::accent(), QColor(Theme::Colors::accent));
        defaults.setInt(QStringLiteral("previewFacets"), 0);
        // Zero counts as not set and shows the default 24, not the lowest allowed 3. A real number
        // beyond the range is clamped instead, so 500 shows 64.
        QCOMPARE(general.previewFacets()->value(), 24);
        defaults.setInt(QStringLiteral("previewFacets"), 500);
        QCOMPARE(general.previewFacets()->value(), 64);
        // Showing the clamped value wrote nothing back.
        QCOMPARE(defaults.intValue(QStringLiteral("previewFacets")), 500);
        defaults.setBool(QStringLiteral("formatOnSave"), true);
        QVERIFY(general.formatOnSave()->isChecked());
        app.studio().services().setShareUsage(false);
        QVERIFY(!general.shareUsage()->isChecked());

        auto &mcp = app.pane<McpPane>(SettingsSection::mcp);
        app.studio().services().setWebSearchEnabled(true);
        QVERIFY(mcp.webSearch()->isChecked());
        QVERIFY(!mcp.portField()->isVisible());
        app.studio().services().setMcpEnabled(true);
        QVERIFY(mcp.portField()->isVisible());
        app.studio().services().setMcpPort(9100);
        QCOMPARE(mcp.portField()->text(), QStringLiteral("9100"));
        const MCPServer &server = app.studio().mcp();
        // The port field follows the setting at once, but the server has to move to the new port,
        // so this part waits. It may settle on a port after 9100 if that one is taken, and the
        // address must name the one it holds.
        QTRY_VERIFY(server.running() && server.port() >= 9100
            && server.port() < 9100 + MCPServer::portsTried);
        QTRY_COMPARE(
            mcp.address()->text(), QStringLiteral("http://127.0.0.1:%1/mcp").arg(server.port()));
        Theme::setAppearance(Theme::Appearance::light);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void screenshots()
    {
        QFETCH(QString, appearance);
        App app;
        // The settings are written before the window opens, so its controls are first drawn in the
        // appearance under test. The server is switched on so that the picture of its pane
        // includes the rows hidden otherwise.
        app.home.defaults().setString(QStringLiteral("appearance"), appearance);
        app.studio().services().setMcpEnabled(true);
        SettingsWindow &settings = app.settings();
        QVERIFY(WidgetTest::activate(settings));
        for (SettingsSection section : SettingsSections::all) {
            settings.select(section);
            // Drawing has to come to rest after the change of pane, or the picture could catch a
            // state in between.
            WidgetTest::settleForScreenshot();
            // The section's raw name and the appearance both go into the file name, so the two
            // rows and the panes do not overwrite one another's pictures.
            QVERIFY(WidgetTest::screenshot(settings,
                QStringLiteral("settings-%1-%2").arg(SettingsSections::raw(section), appearance)));
        }
        QVERIFY(WidgetTest::screenshot(app.window(), "settings-main-window-" + appearance));
        Theme::setAppearance(Theme::Appearance::light);
    }
};

// Supplies the program's entry point for this test class. The generated moc file is included after
// it because a class with Q_OBJECT defined in a source file needs its meta-object code compiled in
// that same file.
TOLVAN_WIDGET_TEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
