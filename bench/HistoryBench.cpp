// Opens the history strip on a script with 2,000 kept builds, each with its own mesh and
// thumbnail file in a temporary store, and scrolls its row of cards from the first card to the
// last and back, a step every 8 ms as a quick flick does; prints the longest time the main
// thread's event loop went without running a timer (a 2 ms probe) while the strip opened and
// scrolled, and how many thumbnails it had decoded after opening and after scrolling (only cards
// in view, or about to be, are read). The peer is a plain QListWidget of 2,000 text items laid
// out the same way and scrolled through the same number of steps; every run is checked to have
// reached the last card. Then it makes every action the strip's menus, buttons and fields offer
// on the kept builds, each with the user's gesture on the shown strip (a click, a menu item, a
// typed name or note, a drop, the filter button, an export saved where the save panel suggests),
// and prints the longest stall from the gesture until the strip shows the change; the peer changes
// one item's text in a plain QListWidget of as many items, in turns with ours. Each stall's median
// must stay within one frame, 16 ms, or the run exits 1. The idle event loop's longest gap is
// printed first: the floor a machine shared with other work sets under every figure. Usage:
// bench_history [builds]  (QT_QPA_PLATFORM=offscreen to run without a display)

#include "BenchFiles.h"
#include "BenchHome.h"
#include "BenchLimit.h"
#include "BenchPrompts.h"
#include "StallProbe.h"
#include "StripGestures.h"

#include "App/History/CardView.h"
#include "App/History/ExportList.h"
#include "App/History/HistoryCards.h"
#include "App/History/HistoryStrip.h"
#include "App/History/NotePopover.h"
#include "App/History/StackColumn.h"
#include "App/History/StackRow.h"
#include "App/History/ThumbnailCache.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/RunCards.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr qint64 limitMs = 16;
constexpr int stepMs = 8;
constexpr int steps = 150;
constexpr int runs = 5;
// Rounds of each action: enough for the median to stand above a busy machine's spells.
constexpr int actionRounds = 9;
constexpr int thumbSide = 160;

// Runs the event loop for a while, then deletes what was let go meanwhile: the popups and menus
// closed during an action, which a nested loop alone would keep.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray png(const QColor &colour)
{
    QImage image(thumbSide, thumbSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 30; y < 130; ++y) {
        for (int x = 30 + (y - 30) / 3; x < 130; ++x)
            image.setPixelColor(x, y, colour.darker(100 + (x + y) % 40));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes `count` builds of the script with a mesh and a thumbnail each, newest first, straight
// into the store's index and folders: every 7th pinned, every 5th exported, and from the 20th
// on a stack of three out of every ten up to the 200th.
bool writeHistory(const RunStore &store, const QString &script, int count)
{
    QList<QByteArray> pictures;
    for (int i = 0; i < 16; ++i)
        pictures.append(png(QColor::fromHsv(i * 22, 160, 220)));
    const QByteArray mesh = BenchFiles::tetrahedron();
    QList<Run> history;
    const QDateTime newest = QDateTime::currentDateTimeUtc().addDays(-1);
    QUuid stack;
    for (int i = 0; i < count; ++i) {
        Run run;
        run.id = QUuid::createUuid();
        run.scriptPath = script;
        run.date = newest.addSecs(-60 * i);
        run.values.insert(QStringLiteral("width"), ParamValue::number(10 + i % 90));
        run.duration = 0.4;
        run.size = {double(10 + i % 90), 10, 5};
        run.triangleCount = 4;
        run.pinned = i % 7 == 0;
        if (i % 5 == 0) {
            run.exports.append({run.date.addSecs(30), QStringLiteral("3mf"),
                QFileInfo(script).path() + QStringLiteral("/exports/build-%1.3mf").arg(i)});
        }
        if (i >= 20 && i < 200 && i % 10 < 3) {
            if (i % 10 == 0)
                stack = QUuid::createUuid();
            run.stack = stack;
        }
        history.append(run);
        const QList<std::pair<QString, QByteArray>> files {
            {store.thumbnailURL(run), pictures.at(i % 16)}, {store.stlURL(run), mesh}};
        for (const auto &[path, bytes] : files) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
                return false;
        }
    }
    store.write(script, history);
    return store.list(script).size() == count;
}

// What one run measured.
struct Scroll
{
    qint64 stallMs = 0;
    // Of the stall, the longest while the view opened.
    qint64 openMs = 0;
    bool reachedEnd = false;
    int decodedOpen = 0;
    int decodedEnd = 0;
};

// Scrolls the bar from its start to its end and back in `steps` steps each way.
bool scrollEndToEnd(QScrollBar *bar)
{
    const int end = bar->maximum();
    bool reached = false;
    for (int step = 1; step <= steps; ++step) {
        bar->setValue(int(qint64(end) * step / steps));
        spin(stepMs);
    }
    reached = end > 0 && bar->value() == end;
    for (int step = steps - 1; step >= 0; --step) {
        bar->setValue(int(qint64(end) * step / steps));
        spin(stepMs);
    }
    return reached;
}

// The members the window hands the strip.
HistoryModels stripModels(Studio &studio)
{
    return {studio.builds(), studio.history(), studio.quickLook(), studio.buildDrag(),
        studio.buildExport(), studio.platesExport(), studio.stagePaint(), studio.store()};
}

Scroll oursRun(Studio &studio)
{
    Scroll run;
    StallProbe probe;
    spin(200);
    probe.start();
    auto strip = std::make_unique<HistoryStrip>(stripModels(studio));
    strip->resize(1400, 150);
    strip->show();
    spin(300);
    run.openMs = probe.stop();
    probe.start();
    CardView &view = strip->cardView();
    run.decodedOpen = view.thumbnails().decoded();
    const bool listed = view.cards().rowCount() == RunCards::cards(studio.builds().runs()).size();
    run.reachedEnd = listed && scrollEndToEnd(view.horizontalScrollBar());
    spin(100);
    run.stallMs = std::max(run.openMs, probe.stop());
    run.decodedEnd = view.thumbnails().decoded();
    return run;
}

Scroll peerRun(int count, int itemWidth)
{
    Scroll run;
    StallProbe probe;
    spin(200);
    probe.start();
    auto list = std::make_unique<QListWidget>();
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setGridSize(QSize(itemWidth, 120));
    for (int i = 0; i < count; ++i)
        list->addItem(QStringLiteral("Build %1").arg(i));
    list->resize(1120, 120);
    list->show();
    spin(300);
    run.openMs = probe.stop();
    probe.start();
    run.reachedEnd = list->count() == count && scrollEndToEnd(list->horizontalScrollBar());
    spin(100);
    run.stallMs = std::max(run.openMs, probe.stop());
    return run;
}

Scroll median(QList<Scroll> all)
{
    std::sort(all.begin(), all.end(),
        [](const Scroll &a, const Scroll &b) { return a.stallMs < b.stallMs; });
    return all.at(all.size() / 2);
}

QString stalls(const QList<Scroll> &all)
{
    QStringList figures;
    for (const Scroll &scroll : all)
        figures.append(QStringLiteral("%1 (open %2)").arg(scroll.stallMs).arg(scroll.openMs));
    return figures.join(QStringLiteral(", "));
}

// The shown strip and the model behind it, as the actions see them.
struct Scene
{
    Studio &studio;
    HistoryStrip &strip;

    CardView &view() const { return strip.cardView(); }
    BuildsModel &builds() const { return studio.builds(); }
    BuildHistory &history() const { return studio.history(); }
    QuickLook &quickLook() const { return studio.quickLook(); }
};

// What a round acts on: a build, a second one (the target of a drop), the text it types, the
// row of its card or of the exports column it points at, and the builds and cards the strip is
// to list.
struct Target
{
    Run run;
    Run other;
    QString text;
    int row = 0;
    qsizetype builds = 0;
    qsizetype cards = 0;
};

// One history action of the strip's menus, buttons and fields, made with the user's gesture: it
// picks its card (outside the measured time), makes the gesture, and says when the strip shows
// the change; `after` puts back outside the measured time what the next action must not find.
struct Action
{
    const char *name;
    std::function<std::optional<Target>(Scene &, int round)> pick;
    std::function<bool(Scene &, const Target &)> make;
    std::function<bool(Scene &, const Target &)> shows;
    std::function<void(Scene &)> after = {};
};

// The first card at or after the row that holds one build, not the shown one, brought into view.
std::optional<Target> singleCard(Scene &scene, int from)
{
    const HistoryCards &cards = scene.view().cards();
    const std::optional<Run> &current = scene.builds().currentRun();
    for (int row = from; row < cards.rowCount(); ++row) {
        const BuildCard &card = cards.card(row);
        if (card.isStack() || (current && current->id == card.cover().id))
            continue;
        StripGestures::bringIntoView(scene.view(), card.id);
        Target target;
        target.run = card.cover();
        target.row = row;
        return target;
    }
    return std::nullopt;
}

// The first stack card at or after the row, brought into view; the target's build is its cover.
std::optional<Target> stackCard(Scene &scene, int from)
{
    const HistoryCards &cards = scene.view().cards();
    for (int row = from; row < cards.rowCount(); ++row) {
        const BuildCard &card = cards.card(row);
        if (!card.isStack())
            continue;
        StripGestures::bringIntoView(scene.view(), card.id);
        Target target;
        target.run = card.cover();
        target.other = card.runs.last();
        return target;
    }
    return std::nullopt;
}

// Opens the column of the stack card that holds the target's build.
StackColumn *openColumn(Scene &scene, const Target &target)
{
    CardView &view = scene.view();
    StripGestures::click(view.viewport(),
        StripGestures::thumbCentre(view, StripGestures::cardOf(view, target.run.id)));
    return view.stackColumn();
}

void closeColumn(Scene &scene)
{
    if (StackColumn *column = scene.view().stackColumn())
        column->close();
}

bool inStack(CardView &view, const QUuid &run)
{
    return StripGestures::cardOf(view, run).startsWith(QStringLiteral("stack:"));
}

int rowOfRound(int round)
{
    return 3 + round * 7;
}

QList<Action> stripActions()
{
    using namespace StripGestures;
    const auto single
        = [](Scene &scene, int round) { return singleCard(scene, rowOfRound(round)); };
    const auto stacked
        = [](Scene &scene, int round) { return stackCard(scene, rowOfRound(round)); };
    // The pick with the text the round types.
    const auto typing = [](auto pick, const QString &format) {
        return [pick, format](Scene &scene, int round) {
            std::optional<Target> target = pick(scene, round);
            if (target)
                target->text = format.arg(round);
            return target;
        };
    };
    const auto selected = [](Scene &scene, const Target &target) {
        return scene.view().state().current == target.run.id
            && !scene.studio.tasks().mesh.isRunning();
    };
    const auto exportShows = [](Scene &scene, const Target &target) {
        const std::optional<Run> run = shown(scene.view(), target.run.id);
        return run && run->exports.size() > target.run.exports.size()
            && QFileInfo::exists(run->exports.last().path);
    };
    const auto setFilter = [](Scene &scene, bool on) {
        if (scene.history().exportedOnly() != on)
            click(&scene.strip.exportedOnlyToggle(),
                scene.strip.exportedOnlyToggle().rect().center());
    };
    const auto filterShows = [](Scene &scene, const Target &target) {
        return scene.strip.buildCount() == QString::number(target.builds)
            && scene.view().cards().rowCount() == target.cards;
    };
    return {
        {"select", single,
            [](Scene &scene, const Target &target) {
                CardView &view = scene.view();
                click(view.viewport(), thumbCentre(view, cardOf(view, target.run.id)));
                return true;
            },
            selected},
        {"pin", single,
            [](Scene &scene, const Target &target) {
                return chooseOnCard(scene.view(), cardOf(scene.view(), target.run.id),
                    target.run.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
            },
            [](Scene &scene, const Target &target) {
                const std::optional<Run> run = shown(scene.view(), target.run.id);
                return run && run->pinned != target.run.pinned;
            }},
        {"rename", typing(single, QStringLiteral("name %1")),
            [](Scene &scene, const Target &target) {
                CardView &view = scene.view();
                return chooseOnCard(view, cardOf(view, target.run.id), QStringLiteral("Name…"))
                    && typeAndReturn(view.nameField(), target.text);
            },
            [](Scene &scene, const Target &target) {
                const std::optional<Run> run = shown(scene.view(), target.run.id);
                return run && run->name == target.text && !scene.view().nameField();
            }},
        {"note", typing(single, QStringLiteral("note %1")),
            [](Scene &scene, const Target &target) {
                CardView &view = scene.view();
                return chooseOnCard(view, cardOf(view, target.run.id), QStringLiteral("Note…"))
                    && view.notePopover()
                    && typeAndReturn(view.notePopover()->editor(), target.text);
            },
            [](Scene &scene, const Target &target) {
                const std::optional<Run> run = shown(scene.view(), target.run.id);
                return run && run->note == target.text && !scene.view().notePopover();
            }},
        {"quick look", single,
            [](Scene &scene, const Target &target) {
                return chooseOnCard(scene.view(), cardOf(scene.view(), target.run.id),
                    QStringLiteral("Quick Look"));
            },
            [](Scene &scene, const Target &target) {
                return scene.quickLook().id() == target.run.id && !scene.quickLook().loading()
                    && scene.quickLook().mesh();
            },
            [](Scene &scene) { scene.quickLook().close(); }},
        {"stack",
            [](Scene &scene, int round) {
                std::optional<Target> target = singleCard(scene, rowOfRound(round));
                const std::optional<Target> onto
                    = target ? singleCard(scene, target->row + 1) : std::nullopt;
                if (!target || !onto)
                    return std::optional<Target>();
                target->other = onto->run;
                return target;
            },
            [](Scene &scene, const Target &target) {
                drop(scene.view(), target.run.id, cardOf(scene.view(), target.other.id));
                return true;
            },
            [](Scene &scene, const Target &target) {
                CardView &view = scene.view();
                return inStack(view, target.run.id)
                    && cardOf(view, target.run.id) == cardOf(view, target.other.id);
            }},
        {"unstack", stacked,
            [](Scene &scene, const Target &target) {
                StackColumn *column = openColumn(scene, target);
                return column && !column->rows().isEmpty()
                    && choose(menuAt(column->rows().first(), QPoint(10, 10)),
                        QStringLiteral("Remove from the stack"));
            },
            [](Scene &scene, const Target &target) {
                return !inStack(scene.view(), target.run.id);
            },
            closeColumn},
        {"stack name", typing(stacked, QStringLiteral("stack %1")),
            [](Scene &scene, const Target &target) {
                StackColumn *column = openColumn(scene, target);
                auto *pencil = column ? column->findChild<QToolButton *>() : nullptr;
                if (!pencil)
                    return false;
                click(pencil, pencil->rect().center());
                return typeAndReturn(column->nameField(), target.text);
            },
            [](Scene &scene, const Target &target) {
                const std::optional<Run> run = shown(scene.view(), target.run.id);
                return run && run->stackName == target.text;
            },
            closeColumn},
        {"separate", stacked,
            [](Scene &scene, const Target &target) {
                return chooseOnCard(scene.view(), cardOf(scene.view(), target.run.id),
                    QStringLiteral("Separate the builds"));
            },
            [](Scene &scene, const Target &target) {
                return !inStack(scene.view(), target.run.id)
                    && !inStack(scene.view(), target.other.id);
            }},
        {"export STL", single,
            [](Scene &scene, const Target &target) {
                return chooseOnCard(scene.view(), cardOf(scene.view(), target.run.id),
                    QStringLiteral("Export STL… (no colour)"));
            },
            exportShows},
        {"export 3MF", single,
            [](Scene &scene, const Target &target) {
                return chooseOnCard(scene.view(), cardOf(scene.view(), target.run.id),
                    QStringLiteral("Export 3MF…"));
            },
            exportShows},
        {"export stack", stacked,
            [](Scene &scene, const Target &target) {
                return chooseOnCard(scene.view(), cardOf(scene.view(), target.run.id),
                    QStringLiteral("Export 3MF, one plate per build…"));
            },
            exportShows},
        {"delete", single,
            [](Scene &scene, const Target &target) {
                return chooseOnCard(
                    scene.view(), cardOf(scene.view(), target.run.id), QStringLiteral("Delete"));
            },
            [](Scene &scene, const Target &target) {
                return cardOf(scene.view(), target.run.id).isEmpty()
                    && !shown(scene.view(), target.run.id);
            }},
        {"exported only",
            [](Scene &scene, int) {
                QList<Run> exported;
                for (const Run &run : scene.builds().runs()) {
                    if (run.isExported())
                        exported.append(run);
                }
                Target target;
                target.builds = exported.size();
                target.cards = RunCards::cards(exported).size();
                return std::optional<Target>(target);
            },
            [setFilter](Scene &scene, const Target &) {
                setFilter(scene, true);
                return true;
            },
            filterShows, [setFilter](Scene &scene) { setFilter(scene, false); }},
        {"show all",
            [setFilter](Scene &scene, int) {
                setFilter(scene, true);
                Target target;
                target.builds = scene.builds().runs().size();
                target.cards = RunCards::cards(scene.builds().runs()).size();
                return std::optional<Target>(target);
            },
            [setFilter](Scene &scene, const Target &) {
                setFilter(scene, false);
                return true;
            },
            filterShows},
        {"export's build",
            [](Scene &scene, int round) {
                ExportList &list = scene.strip.exportList();
                const int row = rowOfRound(round);
                if (row >= list.model()->rowCount())
                    return std::optional<Target>();
                list.scrollTo(list.model()->index(row, 0));
                Target target;
                target.run = list.items().at(row).run;
                target.row = row;
                return std::optional<Target>(target);
            },
            [](Scene &scene, const Target &target) {
                ExportList &list = scene.strip.exportList();
                const QRect row = list.visualRect(list.model()->index(target.row, 0));
                return choose(
                    menuAt(list.viewport(), row.center()), QStringLiteral("Select the build"));
            },
            selected},
    };
}

void spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        spin(5);
}

// The longest stall from the gesture until the strip shows its change and has redrawn, in
// milliseconds; below zero when the gesture could not be made or the change never showed.
double actionStall(Scene &scene, const Action &action, int round)
{
    const std::optional<Target> target = action.pick(scene, round);
    if (!target)
        return -1;
    spin(150);
    StallProbe probe;
    probe.start();
    const bool made = action.make(scene, *target);
    spinUntil([&] { return !made || action.shows(scene, *target); });
    const bool shown = made && action.shows(scene, *target);
    spin(100);
    const double stall = probe.stopMs();
    if (action.after)
        action.after(scene);
    spinUntil([&] { return !scene.studio.tasks().mesh.isRunning(); });
    return shown ? stall : -1;
}

// The peer of an action: one item's text changed in a plain QListWidget of as many items, timed
// the same way; true in `shown` when the list shows the new text.
double peerStall(QListWidget &list, int round, bool &shown)
{
    spin(150);
    StallProbe probe;
    probe.start();
    const QString text = QStringLiteral("Changed %1").arg(round);
    list.item(rowOfRound(round))->setText(text);
    spin(100);
    const double stall = probe.stopMs();
    shown = shown && list.item(rowOfRound(round))->text() == text;
    return stall;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;

    QTemporaryDir home;
    const QString script = home.path() + QStringLiteral("/Documents/Tolvan/Strip/src/main.scad");
    QDir().mkpath(QFileInfo(script).path());
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write("width = 10; // [1:100]\ncube([width, 10, 5]);\n");
    }
    const std::unique_ptr<UserDefaults> defaults = BenchHome::defaults(home, {script});
    BenchPrompts prompts;
    StudioEnvironment environment
        = BenchHome::environment(home, defaults.get(), QStringLiteral("/usr/bin/openscad"));
    environment.prompts = &prompts;
    if (!writeHistory(
            RunStore(environment.supportFolder + QStringLiteral("/runs")), script, count)) {
        std::printf("could not write the history\n");
        return 2;
    }
    Studio studio(environment);
    {
        QEventLoop loop;
        QObject::connect(&studio, &Studio::loadSettled, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        studio.open(script);
        if (studio.loadingScript())
            loop.exec();
    }
    spin(500);
    if (studio.builds().runs().size() != count) {
        std::printf("the script opened with %lld builds, not %d\n",
            qint64(studio.builds().runs().size()), count);
        return 2;
    }

    StallProbe probe;
    probe.start();
    spin(300);
    const qint64 idleStall = probe.stop();

    // A strip shown once first: the window has loaded the icons and fonts before its strip
    // opens. The peer's items are as wide as the cards.
    int itemWidth = 0;
    {
        HistoryStrip strip(stripModels(studio));
        strip.resize(1400, 150);
        strip.show();
        spin(300);
        itemWidth = strip.cardView().sizeHintForColumn(0);
    }
    if (itemWidth <= 0) {
        std::printf("the strip laid out no cards\n");
        return 2;
    }

    // Taken in turns, so both meet the same load of a shared machine.
    QList<Scroll> oursRuns;
    QList<Scroll> peerRuns;
    for (int i = 0; i < runs; ++i) {
        oursRuns.append(oursRun(studio));
        peerRuns.append(peerRun(count, itemWidth));
    }
    bool scrolled = true;
    for (const QList<Scroll> *each : {&oursRuns, &peerRuns}) {
        for (const Scroll &scroll : *each)
            scrolled = scrolled && scroll.reachedEnd;
    }
    const Scroll ours = median(oursRuns);
    const Scroll peer = median(peerRuns);

    // The actions of the strip's menus, buttons and fields, each made on a card of the shown
    // strip, in turns with the peer's change.
    const QList<Action> actions = stripActions();
    QList<std::vector<double>> actionStalls;
    std::vector<double> peerStalls;
    bool actionsShown = true;
    bool peerShown = true;
    {
        QListWidget list;
        for (int i = 0; i < count; ++i)
            list.addItem(QStringLiteral("Build %1").arg(i));
        list.resize(1120, 120);
        list.show();
        HistoryStrip strip(stripModels(studio));
        strip.resize(1400, 150);
        strip.show();
        strip.activateWindow();
        spin(500);
        Scene scene {studio, strip};
        for (const Action &action : actions) {
            std::vector<double> each;
            for (int round = 0; round < actionRounds; ++round) {
                const double stall = actionStall(scene, action, round);
                if (stall < 0)
                    std::printf("%s, round %d: the change never showed\n", action.name, round);
                actionsShown = actionsShown && stall >= 0;
                each.push_back(stall);
                peerStalls.push_back(peerStall(list, round, peerShown));
            }
            actionStalls.append(each);
        }
    }

    std::printf("idle event loop, 300 ms: longest stall %lld ms\n", qint64(idleStall));
    std::printf("opening a strip of %d builds and scrolling it end to end and back, %d steps each "
                "way, median of %d runs (all runs' stalls):\n",
        count, steps, runs);
    std::printf(
        "  history strip:          longest stall %3lld ms (%s); thumbnails decoded: %d after "
        "opening, %d after scrolling\n",
        qint64(ours.stallMs), qPrintable(stalls(oursRuns)), ours.decodedOpen, ours.decodedEnd);
    std::printf("  peer, plain QListWidget: longest stall %3lld ms (%s)\n", qint64(peer.stallMs),
        qPrintable(stalls(peerRuns)));
    std::printf("longest stall, strip / peer: %.2f; limit %lld ms (median): %s\n",
        double(ours.stallMs) / double(std::max<qint64>(peer.stallMs, 1)), qint64(limitMs),
        BenchLimit::verdict(ours.stallMs <= limitMs));
    std::printf("history actions on the shown strip of %d builds, %d rounds each, from the user's "
                "gesture until the strip shows its change, beside one item's text changed in a "
                "plain QListWidget of as many items, in turns:\n",
        count, actionRounds);
    const BenchTiming::Figure peerFigure = BenchTiming::figureOf(peerStalls);
    bool actionsWithin = true;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const BenchTiming::Figure ours = BenchTiming::figureOf(actionStalls.at(i));
        const bool within = ours.median <= limitMs;
        actionsWithin = actionsWithin && within;
        std::printf("  %-15s longest stall min/median/max %5.1f/%5.1f/%5.1f ms, peer "
                    "%.1f/%.1f/%.1f ms; limit %lld ms (median): %s\n",
            actions.at(i).name, ours.fastest, ours.median, ours.slowest, peerFigure.fastest,
            peerFigure.median, peerFigure.slowest, qint64(limitMs), BenchLimit::verdict(within));
    }
    if (!actionsShown)
        std::printf("an action's change never showed in the strip\n");
    if (!peerShown)
        std::printf("the peer's list did not show its change\n");
    if (!scrolled)
        std::printf("a run did not reach the last card\n");
    const bool lazy = ours.decodedOpen < count / 10;
    if (!lazy)
        std::printf("opening decoded %d of %d thumbnails\n", ours.decodedOpen, count);
    const bool ok
        = scrolled && lazy && ours.stallMs <= limitMs && actionsShown && peerShown && actionsWithin;
    std::printf("%s\n", ok ? "the strip stays within 16 ms" : "a stall exceeds 16 ms");
    return ok ? 0 : 1;
}
