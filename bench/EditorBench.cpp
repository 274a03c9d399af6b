// Typing into a 10,000-line script in the script pane (colours, folds, the window model's
// checks and the ruler included) against typing into a bare QPlainTextEdit holding the same
// text, as the longest stall of the main thread; then opening a 2 MiB script in the text view
// against a bare QPlainTextEdit::setPlainText of the same text. Run with QT_QPA_PLATFORM=offscreen
// or under xvfb-run.

#include "App/Editor/ScriptPane.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"
#include "App/Theme/BundledFont.h"
#include "BenchHome.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <cstdio>

namespace {

QString longScript(qsizetype atLeast)
{
    QString text;
    for (int n = 0; text.size() < atLeast; ++n) {
        text += QStringLiteral("// Part %1 of the frame\nmodule part_%1(size = %1) {\n"
                               "    translate([%1, 0, 0]) cube([size, 2.5, \"x\" == \"y\" ? 1 : "
                               "3]);\n}\n")
                    .arg(n);
    }
    return text;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Types characters one by one at a steady pace into the editor's viewport, then lets pending
// work (recolouring, checks) run; returns the longest stall.
qint64 typeInto(QPlainTextEdit &editor, int characters)
{
    QTextCursor cursor(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2));
    editor.setTextCursor(cursor);
    StallProbe probe;
    probe.start();
    for (int n = 0; n < characters; ++n) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(editor.viewport(), &press);
        wait(25);
    }
    wait(1200);
    return probe.stop();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BundledFont::registerFonts();
    QTemporaryDir home;
    BenchTiming::require(home.isValid(), "No temporary folder");
    const QString folder = home.path() + QStringLiteral("/Documents/Tolvan/Long/src");
    QDir().mkpath(folder);
    const QString script = folder + QStringLiteral("/main.scad");
    QString text;
    for (int n = 0; text.count(QLatin1Char('\n')) < 10000; ++n)
        text += QStringLiteral("module part_%1() {\n    cube([%1, 2, 3]); // side\n}\n").arg(n);
    {
        QFile out(script);
        BenchTiming::require(out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) > 0,
            "Cannot write the long script");
    }
    const auto defaults = BenchHome::defaults(home, {script});
    Studio studio(
        BenchHome::environment(home, defaults.get(), QStringLiteral("/usr/bin/openscad")));
    wait(500);
    studio.open(script);
    for (int n = 0; n < 200 && studio.scriptModel().script() != script; ++n)
        wait(50);
    BenchTiming::require(studio.scriptModel().script() == script, "The long script did not open");
    studio.scriptModel().setEditingAllowed(true);

    ScriptPane pane(studio);
    pane.resize(900, 600);
    pane.show();
    wait(300);
    const QString before = studio.scriptModel().source();
    const qint64 ours = typeInto(pane.textView(), 60);
    BenchTiming::require(studio.scriptModel().source().size() == before.size() + 60,
        "The pane's typing did not reach the window model");

    QPlainTextEdit bare;
    bare.resize(900, 600);
    bare.setPlainText(text);
    bare.show();
    wait(300);
    const qint64 peer = typeInto(bare, 60);
    BenchTiming::require(
        bare.toPlainText().size() == text.size() + 60, "The bare editor's typing did not land");
    std::printf("%-34s %-22s %9lld ms   %-28s %9lld ms   ratio %.2f   (limit 16 ms: %s)\n",
        "longest stall typing, 10,000 lines", "script pane", static_cast<long long>(ours),
        "bare QPlainTextEdit", static_cast<long long>(peer),
        double(ours) / double(std::max<qint64>(peer, 1)), ours <= 16 ? "met" : "missed");

    const QString big = longScript(2 * 1024 * 1024);
    const auto openOurs = BenchTiming::measure(5, [&big] {
        ScriptTextView view;
        view.setText(big);
        BenchTiming::require(
            view.blockCount() == big.count(QLatin1Char('\n')) + 1, "The text view lost lines");
    });
    const auto openBare = BenchTiming::measure(5, [&big] {
        QPlainTextEdit view;
        view.setPlainText(big);
        BenchTiming::require(
            view.blockCount() == big.count(QLatin1Char('\n')) + 1, "The bare editor lost lines");
    });
    BenchTiming::printPair(
        "opening a 2 MiB script", "script text view", openOurs, "bare setPlainText", openBare);
    std::printf("opening limit (twice the bare editor): %s\n",
        openOurs.median <= 2 * openBare.median ? "met" : "missed");
    return 0;
}
