#pragma once

#include "WexaCore/Meshes/InflateTables.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <vector>

// A raw deflate stream (RFC 1951) held whole in memory, inflated piece by piece into a buffer
// of its own that keeps the last 32 KiB of output for the back references of the next piece.
// libdeflate inflates only whole buffers, and zlib's streaming inflate is two to three times
// slower than decoding with wide bit reads and table lookups as done here, which is what a model
// part of a hundred megabytes waits for. What a damaged stream makes is refused as zlib refuses
// it: codes that are over-subscribed or incomplete, a distance past the output, a missing
// end-of-block code, a stream that ends before its last block. Bytes after the last block are
// not looked at. It views the compressed bytes, which must outlive it. Not shared: one reader on
// one thread.
class Inflater
{
public:
    explicit Inflater(QByteArrayView compressed);
    // The buffer's bytes stay where they are when it moves; a copy would point into the other's.
    Inflater(Inflater &&) = default;
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // The next bytes of output, at most `capacity` of them, and their count: 0 only once the
    // last block has ended. False for a damaged or truncated stream, after which the inflater
    // gives nothing more.
    bool read(char *out, qsizetype capacity, qsizetype *count);

private:
    using Entry = InflateTables::Entry;

    // Decodes at least one more symbol's output into the buffer, stopping at a symbol's end once
    // a piece is there; false when the stream is damaged.
    bool decode();
    bool decodeSymbols();
    bool copyStored();
    bool startBlock();
    bool readDynamicTables();
    void readFixedTables();

    void refill();
    quint32 take(int bits);
    // The bits the reader has taken beyond the end of the stream, which make it truncated.
    bool overran() const { return m_phantom * 8 > m_bitCount; }

    const quint8 *m_in;
    const quint8 *m_inEnd;
    quint64 m_bits = 0;
    int m_bitCount = 0;
    // Bytes of zeros fed in past the end of the input, so reading ahead near the end needs no
    // check; taking any of them means the stream was cut short.
    int m_phantom = 0;

    std::vector<char> m_buffer; // the kept window, then the piece being decoded
    char *m_out; // where decoding writes next
    char *m_handed; // the first byte not yet read out

    bool m_inBlock = false;
    bool m_lastBlock = false;
    bool m_ended = false;
    bool m_broken = false;
    bool m_stored = false;
    quint32 m_storedLeft = 0;
    std::array<Entry, 2048> m_literals;
    std::array<Entry, 1024> m_distances;
};
