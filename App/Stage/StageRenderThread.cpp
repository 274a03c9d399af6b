#include "App/Stage/StageRenderThread.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <QtEndian>

// Pictures are read as BGRA bytes into RGB32 images, which are such bytes only on little-endian
// machines.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

StageRenderThread::StageRenderThread(const QSurfaceFormat &format, QObject *parent)
    : QThread(parent)
{
    // The context and the surface are made here, on the main thread, where the platform wants its
    // GL objects made, and then used on this one.
    m_context = new QOpenGLContext;
    m_context->setFormat(format);
    m_context->create();
    m_surface = new QOffscreenSurface;
    m_surface->setFormat(m_context->format());
    m_surface->create();
    m_context->moveToThread(this);
    start();
}

StageRenderThread::~StageRenderThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    wait();
    delete m_surface;
}

void StageRenderThread::submit(Request request)
{
    QMutexLocker lock(&m_mutex);
    if (m_pending) {
        // Uploads asked for before stay asked for.
        if (!request.uploadScene && m_pending->uploadScene) {
            request.uploadScene = true;
            request.scene = std::move(m_pending->scene);
        }
        if (!request.uploadMarks && m_pending->uploadMarks) {
            request.uploadMarks = true;
            request.marks = std::move(m_pending->marks);
        }
    }
    m_pending = std::move(request);
    m_wake.wakeAll();
    ++m_submitted;
}

std::optional<StageRenderThread::Picture> StageRenderThread::takeNewest()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_newest, std::nullopt);
}

bool StageRenderThread::waitFor(int ms)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(ms);
    while (m_finished < m_submitted && !m_failed) {
        if (!m_done.wait(&m_mutex, deadline))
            return false;
    }
    return !m_failed;
}

void StageRenderThread::run()
{
    // A display without OpenGL (the offscreen platform) gives no context: nothing is drawn.
    const bool current = m_context->isValid() && m_context->makeCurrent(m_surface);
    m_renderer = std::make_unique<StageRenderer>();
    QString error = QStringLiteral("this display offers no OpenGL context");
    if (!current || !m_renderer->initialize(&error)) {
        qWarning("The stage cannot draw: %s", qPrintable(error));
        QMutexLocker lock(&m_mutex);
        m_failed = true;
        m_done.wakeAll();
    }
    while (true) {
        std::optional<Request> request;
        quint64 serial = 0;
        {
            QMutexLocker lock(&m_mutex);
            // The targets are only needed while a picture is drawn; once no frame has been asked
            // for a while (the person is not turning the view), they are given back.
            while (!m_pending && !m_stopping) {
                if (movingUnprepared()) {
                    lock.unlock();
                    prepareMoving();
                    lock.relock();
                    continue;
                }
                const QDeadlineTimer until = m_resolved ? QDeadlineTimer(idleRelease)
                                                        : QDeadlineTimer(QDeadlineTimer::Forever);
                if (!m_wake.wait(&m_mutex, until) && !m_pending && !m_stopping) {
                    lock.unlock();
                    releaseTargets();
                    lock.relock();
                }
            }
            if (m_stopping)
                break;
            request = std::exchange(m_pending, std::nullopt);
            serial = m_submitted;
        }
        if (!m_failed)
            draw(*request, serial);
    }
    if (current) {
        m_renderer->destroy();
        releaseTargets();
        m_context->doneCurrent();
    }
    m_renderer.reset();
    delete m_context;
    m_context = nullptr;
}

void StageRenderThread::draw(Request &request, quint64 serial)
{
    if (request.uploadScene)
        m_renderer->setScene(
            std::move(request.scene), request.frame.gizmo ? &*request.frame.gizmo : nullptr);
    if (request.uploadMarks)
        m_renderer->setMarks(request.marks ? &*request.marks : nullptr);
    const QSize pixels = request.frame.pixels.expandedTo(QSize(1, 1));
    if (!m_resolved || m_resolved->size() != pixels) {
        releaseTargets();
        QOpenGLFramebufferObjectFormat single;
        single.setAttachment(QOpenGLFramebufferObject::Depth);
        m_resolved = std::make_unique<QOpenGLFramebufferObject>(pixels, single);
    }
    // The full picture is drawn with 4 samples a pixel and resolved; a moving frame goes straight
    // into the resolved target: in software, multisampling triples the time of a frame.
    const bool moving = request.frame.moving;
    if (!moving && !m_target) {
        QOpenGLFramebufferObjectFormat multisampled;
        multisampled.setAttachment(QOpenGLFramebufferObject::Depth);
        multisampled.setSamples(4);
        m_target = std::make_unique<QOpenGLFramebufferObject>(pixels, multisampled);
    }
    (moving ? m_resolved : m_target)->bind();
    request.frame.pixels = pixels;
    m_renderer->draw(request.frame);
    m_lastFrame = request.frame;
    m_warm = m_warm || moving;
    if (!moving)
        QOpenGLFramebufferObject::blitFramebuffer(m_resolved.get(), m_target.get());
    m_resolved->bind();
    // Read as BGRA, a little-endian RGB32 image: the painter then copies it without converting,
    // and the flip to top-first rows is done here, off the window's thread.
    QImage image(pixels, QImage::Format_RGB32);
    m_context->functions()->glReadPixels(
        0, 0, pixels.width(), pixels.height(), GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
    m_resolved->release();
    image.mirror();
    {
        QMutexLocker lock(&m_mutex);
        m_newest = Picture {std::move(image), serial};
        m_finished = serial;
        m_done.wakeAll();
    }
    Q_EMIT pictureReady();
}

bool StageRenderThread::movingUnprepared() const
{
    return !m_failed
        && (m_renderer->cornersPending()
            || (!m_warm && m_resolved && m_lastFrame && m_lastFrame->view));
}

void StageRenderThread::prepareMoving()
{
    if (m_renderer->cornersPending()) {
        m_renderer->uploadCorners();
        return;
    }
    // The driver compiles a program's code for each kind of target at its first draw into one,
    // which in software takes a tenth of a second or more: a quick frame drawn once here, unseen,
    // spares the first drag that wait.
    StageRenderer::Frame frame = *m_lastFrame;
    frame.moving = true;
    m_resolved->bind();
    m_renderer->draw(frame);
    m_context->functions()->glFinish();
    m_resolved->release();
    m_warm = true;
}

void StageRenderThread::releaseTargets()
{
    m_target.reset();
    m_resolved.reset();
    // The driver keeps the framebuffer it last drew into, and with it the storage, until it draws
    // into another: a clear of the surface's own, which nothing reads, lets the targets go now.
    QOpenGLFunctions *gl = m_context->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glFinish();
}
