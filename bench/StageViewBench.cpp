// The live stage view's work on the main thread per frame, on a part of 1,000,000 triangles
// against one of 100,000, in one run with the same renderer: the time spent in the view's own
// code for a frame (handling the pointer move of an orbit drag, which hands the frame to the
// render thread, plus the paint that shows that frame's picture), measured with the main
// thread's own CPU clock around that code. The mesh is uploaded once per build and drawn on the
// render thread, so the figure should not grow with the mesh; the limit is a ratio of 1.5. The
// figure is the median frame. Beside it, for information, the render thread's time per frame:
// the wall time from the move until its picture is finished, which does grow with the mesh.
//
// It needs an X server with OpenGL 3.3. Without DISPLAY it starts itself again under
// `xvfb-run -a` with QT_QPA_PLATFORM=xcb and LIBGL_ALWAYS_SOFTWARE=1 (Mesa's llvmpipe), which is
// the same as running
//     xvfb-run -a env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 build/dev/bench/bench_stageview

#include "../tests/Stage/StagePicture.h"
#include "App/Stage/PreviewView.h"
#include "App/Theme/Theme.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QMouseEvent>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The CPU time of the calling thread in milliseconds: the main thread's own work, whatever the
// renderer's threads do meanwhile on a shared machine.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A sphere of radius 40 mm as rings × segments × 2 triangles, standing on z = 0.
std::shared_ptr<const StlMesh> sphere(int rings, int segments)
{
    std::vector<float> positions;
    positions.reserve(size_t(rings) * size_t(segments) * 18);
    const auto at = [&](int ring, int segment) {
        const double polar = std::numbers::pi * ring / rings;
        const double around = 2 * std::numbers::pi * segment / segments;
        return std::array<float, 3> {float(40 * std::sin(polar) * std::cos(around)),
            float(40 * std::sin(polar) * std::sin(around)), float(40 + 40 * std::cos(polar))};
    };
    const auto add = [&](const std::array<float, 3> &p) {
        positions.insert(positions.end(), p.begin(), p.end());
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            add(at(ring, segment));
            add(at(ring + 1, segment));
            add(at(ring + 1, segment + 1));
            add(at(ring, segment));
            add(at(ring + 1, segment + 1));
            add(at(ring, segment + 1));
        }
    }
    return std::make_shared<const StlMesh>(std::move(positions));
}

// The stage view with a clock around its own paint.
class TimedView : public PreviewView
{
public:
    double paintMs = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const double start = threadMilliseconds();
        PreviewView::paintEvent(event);
        paintMs += threadMilliseconds() - start;
        ++paints;
    }
};

void send(
    QWidget &widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Per frame of an orbit drag, in milliseconds: the main thread's own work, and the wall time
// from the move until the render thread has finished its picture.
struct Frames
{
    BenchTiming::Figure work;
    BenchTiming::Figure render;
};

BenchTiming::Figure figureOf(std::vector<double> took)
{
    std::sort(took.begin(), took.end());
    return {took[took.size() / 2], took.front(), took.back()};
}

Frames orbitFrames(TimedView &view, std::shared_ptr<const StlMesh> mesh, int frames)
{
    PreviewState state;
    state.mesh = std::move(mesh);
    state.key = QUuid::createUuid();
    state.revision = state.mesh->triangleCount();
    state.framing = QStringLiteral("bench");
    state.bed = QList<double> {220, 220, 250};
    view.setState(state);
    // The first picture uploads the part; that is the build's cost, not a frame's.
    BenchTiming::require(StagePicture::waitFor(view), "The stage drew no picture");
    const QImage picture = view.grab().toImage();
    const QColor background = Theme::Colors::bg;
    BenchTiming::require(
        picture.pixelColor(picture.width() / 2, picture.height() / 2) != background,
        "The stage drew no part");

    const QPointF centre(view.width() / 2.0, view.height() / 2.0);
    send(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> took;
    std::vector<double> rendered;
    for (int frame = 0; frame < frames; ++frame) {
        view.paintMs = 0;
        const Clock::time_point moved = Clock::now();
        const double start = threadMilliseconds();
        send(view, QEvent::MouseMove, centre + QPointF(frame % 200, 0), Qt::NoButton,
            Qt::LeftButton);
        const double eventMs = threadMilliseconds() - start;
        // The move asked for a picture; once it is drawn, the next paint shows it. The wait is
        // the render thread's time, not the main thread's work.
        BenchTiming::require(StagePicture::waitFor(view), "The stage drew no picture");
        rendered.push_back(millisecondsSince(moved));
        const int before = view.paints;
        const Clock::time_point asked = Clock::now();
        while (view.paints == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            BenchTiming::require(millisecondsSince(asked) < 10000, "The stage drew no frame");
        }
        took.push_back(eventMs + view.paintMs);
    }
    send(view, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    return {figureOf(std::move(took)), figureOf(std::move(rendered))};
}

// Without a display, the same program again under a virtual X server with software OpenGL.
void ensureDisplay(char **argv)
{
    if (qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::vector<char *> arguments {const_cast<char *>("xvfb-run"), const_cast<char *>("-a")};
    for (char **a = argv; *a; ++a)
        arguments.push_back(*a);
    arguments.push_back(nullptr);
    execvp("xvfb-run", arguments.data());
    BenchTiming::fail("There is no DISPLAY and xvfb-run cannot be started");
}

} // namespace

int main(int argc, char **argv)
{
    ensureDisplay(argv);
    QApplication app(argc, argv);
    TimedView view;
    view.resize(800, 600);
    view.show();
    app.processEvents();

    constexpr int frames = 200;
    std::printf(
        "per-frame main-thread work of the stage view, %d frames of an orbit drag:\n", frames);
    const Frames small = orbitFrames(view, sphere(250, 200), frames);
    const Frames large = orbitFrames(view, sphere(1000, 500), frames);
    BenchTiming::printPair("frame work (paint + events)", "1,000,000 triangles", large.work,
        "100,000 triangles", small.work);
    BenchTiming::printPair("render thread, move to picture", "1,000,000 triangles", large.render,
        "100,000 triangles", small.render);
    const double ratio = large.work.median / small.work.median;
    std::printf("main-thread work, limit 1.50: %s; the render thread's time has no limit\n",
        ratio <= 1.5 ? "met" : "missed");
    return ratio <= 1.5 ? 0 : 1;
}
