#pragma once

#include "App/Stage/StageRenderer.h"

#include <QImage>
#include <QMutex>
#include <QSurfaceFormat>
#include <QThread>
#include <QWaitCondition>

#include <memory>
#include <optional>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// Draws the stage's pictures on a thread of its own, in a GL context of its own, so the main
// thread's work per frame does not grow with the part: it hands over a small frame request and
// later shows the finished picture, read back as an image of the view's size. The contexts share
// nothing, so the main thread never waits on a lock the drawing holds. Requests that arrive while
// a picture is drawn are merged into one: the newest frame with every upload asked for since.
// The quick frames of a moving view are drawn without multisampling, and what they need is
// readied while nothing is asked for.
//
// submit(), takeShown() and waitFor() are for the main thread; the rest runs on this thread.
class StageRenderThread : public QThread
{
    Q_OBJECT

public:
    struct Request
    {
        StageRenderer::Frame frame;
        // Uploads: a new scene (its part, normals, groups and lines) and its gizmo's shapes;
        // new measure marks.
        bool uploadScene = false;
        std::shared_ptr<const StageScene> scene;
        bool uploadMarks = false;
        std::optional<MeasureMark> marks;
    };

    // A finished picture, top row first, ready for a painter.
    struct Picture
    {
        QImage image;
        quint64 serial = 0;
    };

    // Makes a context of that format and starts drawing. The first context of the process loads
    // the driver, which can hold the main thread for a good while with a software one.
    explicit StageRenderThread(const QSurfaceFormat &format, QObject *parent = nullptr);
    // Stops the thread and frees its GL objects.
    ~StageRenderThread() override;

    // Hands over a frame.
    void submit(Request request);
    // The newest finished picture not taken before; none when there is none.
    std::optional<Picture> takeNewest();
    // Waits until the picture of the last frame handed over is finished, at most `ms`; false
    // also when the driver refused the stage's programs, so nothing is drawn.
    bool waitFor(int ms);

Q_SIGNALS:
    // A new picture is finished; emitted on this thread.
    void pictureReady();

protected:
    void run() override;

private:
    // How long the thread waits without a frame to draw before it frees its targets, in ms.
    static constexpr int idleRelease = 1000;

    void draw(Request &request, quint64 serial);
    // Whether quick frames wait for something this thread can do while nothing is asked for: a
    // new part's distinct corners, or a first quick frame drawn unseen.
    bool movingUnprepared() const;
    void prepareMoving();
    void releaseTargets();

    QOpenGLContext *m_context = nullptr;
    QOffscreenSurface *m_surface = nullptr;
    // Only this thread touches these; the renderer is made on it, as its GL objects belong to it.
    std::unique_ptr<StageRenderer> m_renderer;
    // The multisampled target of the full pictures, made with the first of them, and the
    // single-sampled one every picture is read from.
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    std::unique_ptr<QOpenGLFramebufferObject> m_resolved;
    // The frame drawn last, and whether a quick frame has been drawn yet.
    std::optional<StageRenderer::Frame> m_lastFrame;
    bool m_warm = false;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_done;
    std::optional<Request> m_pending;
    quint64 m_submitted = 0;
    quint64 m_finished = 0;
    bool m_stopping = false;
    bool m_failed = false;
    std::optional<Picture> m_newest;
};
