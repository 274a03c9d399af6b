#include "WexaCore/Support/QueuedFileWriter.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/Error.h"

QueuedFileWriter::QueuedFileWriter(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    m_worker.setMaxThreadCount(1);
}

QueuedFileWriter::~QueuedFileWriter()
{
    flush();
}

void QueuedFileWriter::write(Contents contents)
{
    std::lock_guard lock(m_mutex);
    m_waiting = std::move(contents);
    if (m_draining)
        return;
    m_draining = true;
    m_worker.start([this] { drain(); });
}

void QueuedFileWriter::flush()
{
    m_worker.waitForDone();
}

void QueuedFileWriter::drain()
{
    for (;;) {
        Contents contents;
        {
            std::lock_guard lock(m_mutex);
            if (!m_waiting) {
                m_draining = false;
                return;
            }
            contents = std::move(*m_waiting);
            m_waiting.reset();
        }
        try {
            AtomicFile::write(m_path, contents());
        } catch (const TolvanError &error) {
            // The owner outlives this loop (its destructor waits for it), and a report still
            // queued when it goes is dropped with it.
            QMetaObject::invokeMethod(
                this, [this, sentence = error.message()] { Q_EMIT failed(sentence); },
                Qt::QueuedConnection);
        }
    }
}
