// Opens the history strip on a script with 2,000 kept builds, each with its own thumbnail file
// in a temporary store, and scrolls its row of cards from the first card to the last and back,
// a step every 8 ms as a quick flick does; prints the longest time the main thread's event loop
// went without running a timer (a 2 ms probe) while the strip opened and scrolled, and how many
// thumbnails it had decoded after opening and after scrolling (only cards in view, or about to
// be, are read). The stall must stay within one frame, 16 ms. The peer is a plain QListWidget of
// 2,000 text items laid out the same way and scrolled through the same number of steps; every
// run is checked to have reached the last card. The idle event loop's longest gap is printed
// first: the floor a machine shared with other work sets under every figure.
// Usage: bench_history [builds]  (QT_QPA_PLATFORM=offscreen to run without a display)

#include "BenchHome.h"
#include "StallProbe.h"

#include "App/History/CardView.h"
#include "App/History/HistoryCards.h"
#include "App/History/HistoryStrip.h"
#include "App/History/ThumbnailCache.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/RunStore.h"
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
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr qint64 limitMs = 16;
constexpr int stepMs = 8;
constexpr int steps = 150;
constexpr int runs = 5;
constexpr int thumbSide = 160;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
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

// Writes `count` builds of the script with a thumbnail each, newest first, straight into the
// store's index and folders.
bool writeHistory(const RunStore &store, const QString &script, int count)
{
    QList<QByteArray> pictures;
    for (int i = 0; i < 16; ++i)
        pictures.append(png(QColor::fromHsv(i * 22, 160, 220)));
    QList<Run> history;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-10);
    for (int i = 0; i < count; ++i) {
        Run run;
        run.id = QUuid::createUuid();
        run.scriptPath = script;
        run.date = start.addSecs(60 * i);
        run.values.insert(QStringLiteral("width"), ParamValue::number(10 + i % 90));
        run.duration = 0.4;
        run.size = {double(10 + i % 90), 10, 5};
        run.triangleCount = 12;
        if (i % 7 == 0)
            run.pinned = true;
        history.append(run);
        const QString thumb = store.thumbnailURL(run);
        QDir().mkpath(QFileInfo(thumb).path());
        QFile file(thumb);
        if (!file.open(QIODevice::WriteOnly) || file.write(pictures.at(i % 16)) < 0)
            return false;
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

Scroll oursRun(Studio &studio, int count)
{
    Scroll run;
    StallProbe probe;
    spin(200);
    probe.start();
    auto strip = std::make_unique<HistoryStrip>(studio);
    strip->resize(1400, 150);
    strip->show();
    spin(300);
    run.openMs = probe.stop();
    probe.start();
    CardView &view = strip->cardView();
    run.decodedOpen = view.thumbnails().decoded();
    const bool listed = view.cards().rowCount() == count;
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

// One history action on the shown strip: the longest stall from the action until the model lists
// its change and the strip has redrawn, in milliseconds; below zero when the change never showed.
struct Action
{
    const char *name;
    std::function<void(BuildsModel &, const Run &, int round)> make;
    std::function<bool(const Run &, int round)> shows;
};

double actionStall(Studio &studio, const Action &action, int round)
{
    BuildsModel &builds = studio.builds();
    const QUuid id = builds.runs().at(round * 7 + 3).id;
    const auto listed = [&]() -> std::optional<Run> {
        for (const Run &run : builds.runs()) {
            if (run.id == id)
                return run;
        }
        return std::nullopt;
    };
    StallProbe probe;
    spin(100);
    probe.start();
    action.make(builds, *listed(), round);
    QElapsedTimer clock;
    clock.start();
    while (!(listed() && action.shows(*listed(), round)) && clock.elapsed() < 20000)
        spin(5);
    const bool shown = listed() && action.shows(*listed(), round);
    spin(100);
    const double stall = probe.stopMs();
    return shown ? stall : -1;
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
    const StudioEnvironment environment
        = BenchHome::environment(home, defaults.get(), QStringLiteral("/usr/bin/openscad"));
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
        HistoryStrip strip(studio);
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
        oursRuns.append(oursRun(studio, count));
        peerRuns.append(peerRun(count, itemWidth));
    }
    bool scrolled = true;
    for (const QList<Scroll> *each : {&oursRuns, &peerRuns}) {
        for (const Scroll &scroll : *each)
            scrolled = scrolled && scroll.reachedEnd;
    }
    const Scroll ours = median(oursRuns);
    const Scroll peer = median(peerRuns);

    // The actions of the strip's menus and fields, each made on a card of the shown strip.
    const QList<Action> actions {
        {"pin", [](BuildsModel &b, const Run &run, int) { b.setPinned(run, !run.pinned); },
            [](const Run &run, int round) { return run.pinned == (round % 2 == 0); }},
        {"note",
            [](BuildsModel &b, const Run &run, int round) {
                b.setNote(run, QStringLiteral("note %1").arg(round));
            },
            [](const Run &run, int round) {
                return run.note == QStringLiteral("note %1").arg(round);
            }},
        {"rename",
            [](BuildsModel &b, const Run &run, int round) {
                b.rename(run, QStringLiteral("name %1").arg(round));
            },
            [](const Run &run, int round) {
                return run.name == QStringLiteral("name %1").arg(round);
            }},
    };
    QList<std::vector<double>> actionStalls;
    bool actionsShown = true;
    {
        HistoryStrip strip(studio);
        strip.resize(1400, 150);
        strip.show();
        spin(500);
        for (const Action &action : actions) {
            std::vector<double> each;
            for (int round = 0; round < runs; ++round) {
                const double stall = actionStall(studio, action, round);
                actionsShown = actionsShown && stall >= 0;
                each.push_back(stall);
            }
            std::sort(each.begin(), each.end());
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
    std::printf("longest stall, strip / peer: %.2f\n",
        double(ours.stallMs) / double(std::max<qint64>(peer.stallMs, 1)));
    std::printf("history actions on the shown strip of %d builds, %d rounds each, from the action "
                "until the strip shows its change:\n",
        count, runs);
    bool actionsWithin = true;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const std::vector<double> &each = actionStalls.at(i);
        const bool within = each.back() <= limitMs;
        actionsWithin = actionsWithin && within;
        std::printf("  %-8s longest stall min/median/max %.1f/%.1f/%.1f ms; limit 16 ms: %s\n",
            actions.at(i).name, each.front(), each.at(each.size() / 2), each.back(),
            within ? "met" : "missed");
    }
    if (!actionsShown)
        std::printf("an action's change never showed in the history\n");
    if (!scrolled)
        std::printf("a run did not reach the last card\n");
    const bool lazy = ours.decodedOpen < count / 10;
    if (!lazy)
        std::printf("opening decoded %d of %d thumbnails\n", ours.decodedOpen, count);
    const bool ok = scrolled && lazy && ours.stallMs <= limitMs && actionsShown && actionsWithin;
    std::printf("%s\n", ok ? "the strip stays within 16 ms" : "a stall exceeds 16 ms");
    return ok ? 0 : 1;
}
