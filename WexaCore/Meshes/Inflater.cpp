#include "WexaCore/Meshes/Inflater.h"

#include <algorithm>
#include <cstring>

namespace {

// Back references reach at most this far.
constexpr qsizetype window = 32 * 1024;
// Decoded at a time: small enough to stay in the processor's cache until it is read out.
constexpr qsizetype piece = 128 * 1024;
// A piece may end with two literals and a match of up to 258 bytes, copied sixteen bytes at a
// time.
constexpr qsizetype slack = 2 + 258 + 16;

// The order in which a dynamic block gives the code lengths of the code-length alphabet.
constexpr int codeLengthOrder[19]
    = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

quint64 load64(const quint8 *p)
{
    quint64 value;
    std::memcpy(&value, p, sizeof value);
    return value; // the bit order of deflate is the byte order of a little-endian load
}

} // namespace

Inflater::Inflater(QByteArrayView compressed)
    : m_in(reinterpret_cast<const quint8 *>(compressed.data()))
    , m_inEnd(m_in + compressed.size())
    , m_buffer(size_t(window + piece + slack))
    , m_out(m_buffer.data())
    , m_handed(m_buffer.data())
{ }

bool Inflater::read(char *out, qsizetype capacity, qsizetype *count)
{
    *count = 0;
    while (*count < capacity) {
        if (m_handed == m_out) {
            if (m_ended)
                break;
            // Bytes decoded before the damage go out first, as zlib gives them.
            if (m_broken)
                return *count > 0;
            if (!decode())
                m_broken = true;
            continue;
        }
        const qsizetype n = std::min(capacity - *count, qsizetype(m_out - m_handed));
        std::memcpy(out + *count, m_handed, size_t(n));
        m_handed += n;
        *count += n;
    }
    return true;
}

void Inflater::refill()
{
    using namespace InflateTables;
    if (m_inEnd - m_in >= 8) {
        // Whole bytes up to 56 or more bits; the bits above the count repeat the bytes still
        // unread, so the next load ORs the same bits over them.
        m_bits |= load64(m_in) << m_bitCount;
        m_in += (63 - m_bitCount) >> 3;
        m_bitCount |= 56;
        return;
    }
    m_bits &= lowBits(quint32(m_bitCount));
    while (m_bitCount <= 56) {
        if (m_in < m_inEnd)
            m_bits |= quint64(*m_in++) << m_bitCount;
        else
            ++m_phantom;
        m_bitCount += 8;
    }
}

quint32 Inflater::take(int bits)
{
    using namespace InflateTables;
    if (m_bitCount < bits)
        refill();
    const auto value = quint32(m_bits & lowBits(quint32(bits)));
    m_bits >>= bits;
    m_bitCount -= bits;
    return value;
}

bool Inflater::decode()
{
    char *const base = m_buffer.data();
    if (m_out - base > window) {
        std::memmove(base, m_out - window, size_t(window));
        m_out = base + window;
        m_handed = m_out;
    }
    while (m_out < base + window + piece) {
        if (!m_inBlock) {
            if (m_lastBlock) {
                m_ended = true;
                return !overran();
            }
            if (!startBlock())
                return false;
            continue;
        }
        if (!(m_stored ? copyStored() : decodeSymbols()))
            return false;
    }
    return true;
}

bool Inflater::startBlock()
{
    m_lastBlock = take(1) != 0;
    const quint32 type = take(2);
    if (type == 0) {
        m_stored = true;
        // The length stands on the next byte boundary: the whole bytes still held go back.
        take(m_bitCount % 8);
        const int held = m_bitCount / 8 - m_phantom;
        if (held < 0)
            return false;
        m_in -= held;
        m_bits = 0;
        m_bitCount = 0;
        m_phantom = 0;
        if (m_inEnd - m_in < 4)
            return false;
        const quint32 length = quint32(m_in[0]) | quint32(m_in[1]) << 8;
        const quint32 check = quint32(m_in[2]) | quint32(m_in[3]) << 8;
        if (length != (~check & 0xFFFF))
            return false;
        m_in += 4;
        m_storedLeft = length;
    } else if (type == 1) {
        m_stored = false;
        readFixedTables();
    } else if (type == 2) {
        m_stored = false;
        if (!readDynamicTables())
            return false;
    } else {
        return false;
    }
    m_inBlock = true;
    return !overran();
}

bool Inflater::copyStored()
{
    const qsizetype room = qsizetype(m_buffer.data() + window + piece - m_out);
    const qsizetype n = std::min<qsizetype>(m_storedLeft, room);
    if (m_inEnd - m_in < n)
        return false;
    std::memcpy(m_out, m_in, size_t(n));
    m_out += n;
    m_in += n;
    m_storedLeft -= quint32(n);
    if (m_storedLeft == 0)
        m_inBlock = false;
    return true;
}

void Inflater::readFixedTables()
{
    using namespace InflateTables;
    quint8 lengths[288 + 32];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    std::fill(lengths + 288, lengths + 320, 5);
    // The fixed codes are complete prefix codes, which always build.
    InflateTables::build(
        lengths, 288, literalRoot, literalSymbols.data(), m_literals.data(), m_literals.size());
    InflateTables::build(lengths + 288, 32, distanceRoot, distanceSymbols.data(),
        m_distances.data(), m_distances.size());
}

bool Inflater::readDynamicTables()
{
    using namespace InflateTables;
    const int literals = int(take(5)) + 257;
    const int distances = int(take(5)) + 1;
    const int codeLengths = int(take(4)) + 4;
    if (literals > 286 || distances > 30)
        return false;
    quint8 codeLengthLengths[19] = {};
    for (int i = 0; i < codeLengths; ++i)
        codeLengthLengths[codeLengthOrder[i]] = quint8(take(3));
    Entry codeLengthTable[1 << codeLengthRoot];
    if (!InflateTables::build(codeLengthLengths, 19, codeLengthRoot, codeLengthSymbols.data(),
            codeLengthTable, std::size(codeLengthTable))) {
        return false;
    }
    quint8 lengths[286 + 30];
    const int total = literals + distances;
    for (int i = 0; i < total;) {
        if (m_bitCount < 16)
            refill();
        const Entry e = codeLengthTable[m_bits & lowBits(codeLengthRoot)];
        if (kindOf(e) != literalKind)
            return false;
        m_bits >>= codeBits(e);
        m_bitCount -= int(codeBits(e));
        const quint32 symbol = valueOf(e);
        if (symbol < 16) {
            lengths[i++] = quint8(symbol);
            continue;
        }
        quint8 repeated = 0;
        int times = 0;
        if (symbol == 16) {
            if (i == 0)
                return false;
            repeated = lengths[i - 1];
            times = 3 + int(take(2));
        } else if (symbol == 17) {
            times = 3 + int(take(3));
        } else {
            times = 11 + int(take(7));
        }
        if (times > total - i)
            return false;
        std::fill(lengths + i, lengths + i + times, repeated);
        i += times;
    }
    if (overran() || lengths[256] == 0)
        return false; // a block that cannot end
    return InflateTables::build(lengths, literals, literalRoot, literalSymbols.data(),
               m_literals.data(), m_literals.size())
        && InflateTables::build(lengths + literals, distances, distanceRoot, distanceSymbols.data(),
            m_distances.data(), m_distances.size());
}

bool Inflater::decodeSymbols()
{
    using namespace InflateTables;
    // The state is kept in locals so the compiler holds it in registers through the loop.
    const char *const base = m_buffer.data();
    const char *const limit = base + window + piece;
    const Entry *const literals = m_literals.data();
    const Entry *const distances = m_distances.data();
    quint64 bits = m_bits;
    int bitCount = m_bitCount;
    const quint8 *in = m_in;
    char *out = m_out;
    bool ok = true;
    // Where the output of this round of the loop starts, and of the one before: a round that
    // took bits past the end of the input is found in the next, and its bytes are taken back,
    // so no byte is handed out that the stream does not hold.
    char *round = out;
    // Up to 56 bits or more: enough for three literals, or a length and a distance with their
    // extra bits (48). Near the end of the input the slow path feeds zeros and stops the loop
    // once any of them would be taken.
    const auto refill = [&] {
        if (m_inEnd - in >= 8) [[likely]] {
            bits |= load64(in) << bitCount;
            in += (63 - bitCount) >> 3;
            bitCount |= 56;
            return true;
        }
        m_bits = bits;
        m_bitCount = bitCount;
        m_in = in;
        if (overran())
            return false;
        this->refill();
        bits = m_bits;
        bitCount = m_bitCount;
        in = m_in;
        return true;
    };
    const auto literalAt = [&] {
        const Entry e = literals[bits & lowBits(literalRoot)];
        if (kindOf(e) != subtableKind) [[likely]]
            return e;
        return literals[valueOf(e) + ((bits >> literalRoot) & lowBits(extraBits(e)))];
    };
    const auto consume = [&](quint32 count) {
        bits >>= count;
        bitCount -= int(count);
    };
    while (out < limit) {
        char *const previous = round;
        round = out;
        if (!refill()) {
            out = previous;
            ok = false;
            break;
        }
        Entry e = literalAt();
        if (kindOf(e) == literalKind) {
            consume(codeBits(e));
            *out++ = char(valueOf(e));
            e = literalAt();
            if (kindOf(e) == literalKind) {
                consume(codeBits(e));
                *out++ = char(valueOf(e));
                e = literalAt();
                if (kindOf(e) == literalKind) {
                    consume(codeBits(e));
                    *out++ = char(valueOf(e));
                    continue;
                }
            }
            // The entry stays as it is: refilling only adds bits above those it was read from.
            if (bitCount < 48 && !refill()) {
                out = round;
                ok = false;
                break;
            }
        }
        if (kindOf(e) != lengthKind) {
            if (kindOf(e) == endKind) {
                consume(codeBits(e));
                m_inBlock = false;
            } else {
                ok = false;
            }
            break;
        }
        consume(codeBits(e));
        const quint32 length = valueOf(e) + quint32(bits & lowBits(extraBits(e)));
        consume(extraBits(e));
        Entry d = distances[bits & lowBits(distanceRoot)];
        if (kindOf(d) == subtableKind)
            d = distances[valueOf(d) + ((bits >> distanceRoot) & lowBits(extraBits(d)))];
        if (kindOf(d) != lengthKind) {
            ok = false;
            break;
        }
        consume(codeBits(d));
        const quint32 distance = valueOf(d) + quint32(bits & lowBits(extraBits(d)));
        consume(extraBits(d));
        if (distance > quint32(out - base)) {
            ok = false;
            break;
        }
        const char *from = out - distance;
        char *const end = out + length;
        if (distance >= 16) {
            // Sixteen bytes at a time from at least sixteen behind, so every byte read is
            // written; up to fifteen past the end are written and then overwritten by what
            // follows. Most matches in text are short, so the first copy is done unasked.
            std::memcpy(out, from, 16);
            while (out + 16 < end) {
                out += 16;
                from += 16;
                std::memcpy(out, from, 16);
            }
        } else if (distance >= 8) {
            // As above, eight at a time.
            do {
                std::memcpy(out, from, 8);
                out += 8;
                from += 8;
            } while (out < end);
        } else if (distance == 1) {
            std::memset(out, *from, length);
        } else {
            for (char *p = out; p < end; ++p)
                *p = *from++;
        }
        out = end;
    }
    m_bits = bits;
    m_bitCount = bitCount;
    m_in = in;
    // A failure on bits past the end is a stream cut short: the round that read them is not
    // the stream's either.
    if (overran()) {
        out = std::min(out, round);
        ok = false;
    }
    m_out = out;
    return ok;
}
