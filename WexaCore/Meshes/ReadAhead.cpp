#include "WexaCore/Meshes/ReadAhead.h"

#include <algorithm>
#include <cstring>

ReadAhead::ReadAhead(Source source, qsizetype pieceSize, int pieces)
    : m_source(std::move(source))
    , m_pieces(size_t(std::max(pieces, 2)))
{
    for (Piece &piece : m_pieces)
        piece.bytes.resize(size_t(pieceSize));
    m_thread = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::run()
{
    for (size_t index = 0;; index = (index + 1) % m_pieces.size()) {
        Piece &piece = m_pieces[index];
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || !piece.full; });
            if (m_stop)
                return;
        }
        // The piece is the thread's alone until it is marked full.
        qsizetype size = 0;
        std::exception_ptr failure;
        try {
            size = m_source(piece.bytes.data(), qsizetype(piece.bytes.size()));
        } catch (...) {
            // Carried to the reader, which throws it where the bytes reached it.
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            piece.size = size;
            piece.failure = failure;
            piece.last = size == 0 || failure;
            piece.full = true;
        }
        m_changed.notify_all();
        if (piece.last)
            return;
    }
}

qsizetype ReadAhead::read(char *out, qsizetype capacity)
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    qsizetype written = 0;
    std::unique_lock lock(m_mutex);
    while (written < capacity && !m_done) {
        Piece &piece = m_pieces[m_reading];
        m_changed.wait(lock, [&] { return piece.full; });
        const qsizetype count = std::min(capacity - written, piece.size - m_offset);
        // The thread leaves a full piece alone, so its bytes are copied without the lock.
        lock.unlock();
        std::memcpy(out + written, piece.bytes.data() + m_offset, size_t(count));
        lock.lock();
        written += count;
        m_offset += count;
        if (m_offset < piece.size)
            break;
        if (piece.last) {
            m_done = true;
            m_failure = piece.failure;
            // Bytes already copied are handed out first; the next read throws.
            if (m_failure && written == 0)
                std::rethrow_exception(m_failure);
            break;
        }
        piece.full = false;
        m_offset = 0;
        m_reading = (m_reading + 1) % m_pieces.size();
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }
    return written;
}
