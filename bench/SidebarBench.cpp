// Types a search into the library sidebar over a library of 1,000 projects, a key every 60 ms
// as a quick typist does, then deletes it again, and prints the longest time the main thread's
// event loop went without running a timer (a 2 ms probe) while the list filtered and painted,
// and how long after the last key the list showed the result. The stall must stay within one
// frame, 16 ms. The peer is a bare QListView over a QSortFilterProxyModel of the same 1,000
// names, typed into the same way; every run is checked to have filtered to the same projects. The
// idle event loop's longest gap is printed first: the floor a machine shared with other work sets
// under every figure. Usage: bench_sidebar [projects]  (QT_QPA_PLATFORM=offscreen to run without a
// display)

#include "BenchFiles.h"
#include "BenchHome.h"
#include "BenchLoop.h"
#include "StallProbe.h"

#include "App/Sidebar/LibrarySidebar.h"
#include "App/Sidebar/SidebarItems.h"
#include "App/Studio/Studio.h"
#include "App/Window/WindowJoins.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr qint64 limitMs = 16;
constexpr int keyIntervalMs = 60;
constexpr int runs = 5;
const QString typed = QStringLiteral("project 12");

void press(QWidget *field, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &up);
}

// What one typing run measured.
struct Typing
{
    qint64 stallMs = 0;
    // The rows shown once the whole search was typed, and how long after the last key they came.
    int shown = 0;
    qint64 settleMs = 0;
};

// Types the search into the field and deletes it again, a key at a time with the event loop
// running between keys. `rows` gives the rows the list shows; after the last key the run waits
// (up to 5 s) for them to become `expected`.
template <typename Rows> Typing typeAndErase(QLineEdit *field, Rows rows, int expected)
{
    Typing run;
    StallProbe probe;
    BenchLoop::spin(200);
    probe.start();
    for (const QChar c : typed) {
        press(field, c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_Space,
            QString(c));
        BenchLoop::spin(keyIntervalMs);
    }
    QElapsedTimer settling;
    settling.start();
    while (rows() != expected && settling.elapsed() < 5000)
        BenchLoop::spin(5);
    run.settleMs = keyIntervalMs + settling.elapsed();
    run.shown = rows();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        press(field, Qt::Key_Backspace, QString());
        BenchLoop::spin(keyIntervalMs);
    }
    run.stallMs = probe.stop();
    return run;
}

// The run with the median longest stall.
Typing median(QList<Typing> runs)
{
    std::sort(runs.begin(), runs.end(),
        [](const Typing &a, const Typing &b) { return a.stallMs < b.stallMs; });
    return runs.at(runs.size() / 2);
}

QString stalls(const QList<Typing> &runs)
{
    QStringList figures;
    for (const Typing &typing : runs)
        figures.append(QString::number(typing.stallMs));
    return figures.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int projects = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;

    QTemporaryDir home;
    QStringList imported;
    QStringList names;
    for (int i = 0; i < projects; ++i) {
        const QString name = QStringLiteral("Project %1").arg(i);
        const QString script
            = home.path() + QStringLiteral("/Documents/Tolvan/") + name + "/src/main.scad";
        BenchFiles::write(script, "width = 10; // [1:100]\ncube(width);\n");
        imported.append(script);
        names.append(name);
    }
    int expected = 0;
    for (const QString &name : std::as_const(names))
        expected += name.contains(typed, Qt::CaseInsensitive) ? 1 : 0;

    const std::unique_ptr<UserDefaults> defaults = BenchHome::defaults(home, imported);
    const StudioEnvironment environment
        = BenchHome::environment(home, defaults.get(), QStringLiteral("/usr/bin/openscad"));
    Studio studio(environment);
    {
        QEventLoop loop;
        QObject::connect(&studio.library(), &LibraryModel::rescanned, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (studio.library().entries().size() != projects)
            loop.exec();
    }
    const bool listed = studio.library().entries().size() == projects;

    StallProbe probe;
    probe.start();
    BenchLoop::spin(300);
    const qint64 idleStall = probe.stop();

    // Ours: the sidebar as the window shows it.
    LibrarySidebar sidebar(studio.library(), studio.libraryGroups(), studio.newModelForm(),
        studio.projectActions(), studio.receiver(), studio.scriptModel(), studio.batches(),
        studio.environment().home);
    WindowJoins::joinSidebar(sidebar, studio);
    sidebar.resize(280, 800);
    const auto oursShown = [&] {
        int count = 0;
        for (int i = 0; i < sidebar.items()->rowCount(); ++i)
            count += sidebar.items()->row(i).kind == SidebarRow::Kind::project ? 1 : 0;
        return count;
    };

    // The peer: a bare list filtering the same names.
    QWidget bare;
    auto *column = new QVBoxLayout(&bare);
    auto *field = new QLineEdit(&bare);
    auto *list = new QListView(&bare);
    QStringListModel source(names);
    QSortFilterProxyModel filter;
    filter.setSourceModel(&source);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    list->setModel(&filter);
    column->addWidget(field);
    column->addWidget(list);
    QObject::connect(field, &QLineEdit::textEdited, &filter,
        [&filter](const QString &text) { filter.setFilterFixedString(text.trimmed()); });
    bare.resize(280, 800);

    // Taken in turns, so both meet the same load of a shared machine; the median run is the
    // figure, the spread is printed beside it.
    QList<Typing> oursRuns;
    QList<Typing> peerRuns;
    bool filtered = listed;
    for (int run = 0; run < runs; ++run) {
        sidebar.show();
        BenchLoop::spin(300);
        oursRuns.append(typeAndErase(sidebar.searchField(), oursShown, expected));
        filtered = filtered && studio.library().search().isEmpty();
        sidebar.hide();
        bare.show();
        BenchLoop::spin(300);
        peerRuns.append(typeAndErase(
            field, [&] { return filter.rowCount(); }, expected));
        bare.hide();
    }
    for (const QList<Typing> *each : {&oursRuns, &peerRuns}) {
        for (const Typing &typing : *each)
            filtered = filtered && typing.shown == expected;
    }
    const Typing ours = median(oursRuns);
    const Typing peer = median(peerRuns);

    std::printf("idle event loop, 300 ms: longest stall %lld ms\n", qint64(idleStall));
    std::printf("typing \"%s\" over %d projects, median of %d runs (all runs' stalls):\n",
        qPrintable(typed), projects, runs);
    std::printf("  sidebar:                                  longest stall %3lld ms (%s), "
                "%d shown %lld ms after the last key\n",
        qint64(ours.stallMs), qPrintable(stalls(oursRuns)), ours.shown, qint64(ours.settleMs));
    std::printf("  peer, QListView + QSortFilterProxyModel:  longest stall %3lld ms (%s), "
                "%d shown %lld ms after the last key\n",
        qint64(peer.stallMs), qPrintable(stalls(peerRuns)), peer.shown, qint64(peer.settleMs));
    std::printf("longest stall, sidebar / peer: %.2f\n",
        double(ours.stallMs) / double(std::max<qint64>(peer.stallMs, 1)));
    if (!filtered)
        std::printf("a run did not filter to the %d expected projects\n", expected);
    const bool ok = filtered && ours.stallMs <= limitMs;
    std::printf("%s\n", ok ? "typing stays within 16 ms" : "a stall exceeds 16 ms");
    return ok ? 0 : 1;
}
