#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A source of bytes run on a thread of its own, a few pieces ahead of the one reading from it, so
// that making the bytes (inflating a ZIP entry) and using them (scanning its XML) take the time
// of the slower of the two rather than of both. The thread is its own and not the pool's: a
// reader that runs on the pool and waits for a pool task could wait for ever on a full pool.
// One reader, on one thread; the source is only ever called on the read-ahead thread.
class ReadAhead
{
public:
    // Writes up to `capacity` of the next bytes into `out` and gives their count, 0 only at the
    // end; it may throw.
    using Source = std::function<qsizetype(char *out, qsizetype capacity)>;

    // Starts reading from the source at once, at most `pieces` pieces of `pieceSize` ahead.
    explicit ReadAhead(Source source, qsizetype pieceSize = 256 * 1024, int pieces = 4);
    // Stops the thread once the piece it is reading is done, and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // What the source gave, in order, as the source would give it: up to `capacity` (not 0)
    // bytes, 0 at the end. What the source threw is thrown here, after every byte it gave
    // before, just as a direct call would have thrown it.
    qsizetype read(char *out, qsizetype capacity);

private:
    struct Piece
    {
        std::vector<char> bytes;
        qsizetype size = 0;
        bool full = false; // written by the thread and not yet read to its end
        bool last = false; // the source ended or threw with this piece
        std::exception_ptr failure;
    };

    void run();

    Source m_source;
    std::vector<Piece> m_pieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    size_t m_reading = 0; // the piece being read, and how far
    qsizetype m_offset = 0;
    bool m_done = false; // the last piece has been read to its end
    std::exception_ptr m_failure; // what the source threw, once the reader has reached it
    std::thread m_thread;
};
