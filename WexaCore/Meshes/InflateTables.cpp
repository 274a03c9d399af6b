#include "WexaCore/Meshes/InflateTables.h"

#include <algorithm>

namespace {

quint32 reversed(quint32 code, int bits)
{
    quint32 result = 0;
    for (int i = 0; i < bits; ++i) {
        result = result << 1 | (code & 1);
        code >>= 1;
    }
    return result;
}

} // namespace

bool InflateTables::build(const quint8 *lengths, int count, int rootBits, const Entry *symbols,
    Entry *table, size_t capacity)
{
    int remaining[longestCode + 1] = {};
    for (int s = 0; s < count; ++s)
        ++remaining[lengths[s]];
    remaining[0] = 0;
    int longest = longestCode;
    while (longest > 0 && remaining[longest] == 0)
        --longest;
    const size_t rootSize = size_t(1) << rootBits;
    std::fill(table, table + rootSize, entry(invalidKind, 0));
    if (longest == 0)
        return true; // no codes: any use of the table is refused
    int left = 1;
    for (int length = 1; length <= longestCode; ++length) {
        left = left * 2 - remaining[length];
        if (left < 0)
            return false; // over-subscribed
    }
    // An incomplete code is taken only as a single one-bit code, as zlib takes it, and never for
    // the code lengths.
    if (left > 0 && (longest != 1 || symbols == codeLengthSymbols.data()))
        return false;
    // The symbols in canonical order: by code length, then by symbol.
    int offsets[longestCode + 2] = {};
    for (int length = 1; length <= longestCode; ++length)
        offsets[length + 1] = offsets[length] + remaining[length];
    quint16 sorted[288];
    for (int s = 0; s < count; ++s) {
        if (lengths[s] != 0)
            sorted[offsets[lengths[s]]++] = quint16(s);
    }
    const int used = offsets[longestCode];
    size_t next = rootSize; // where the next subtable goes
    quint32 prefix = ~0u; // the root index of the current subtable
    size_t subStart = 0;
    int subBits = 0;
    quint32 code = 0;
    int length = lengths[sorted[0]];
    for (int i = 0; i < used; ++i) {
        const quint16 symbol = sorted[i];
        if (lengths[symbol] > length) {
            code <<= lengths[symbol] - length;
            length = lengths[symbol];
        }
        const quint32 bits = reversed(code, length);
        const Entry value = symbols[symbol] | quint32(length);
        if (length <= rootBits) {
            for (quint32 at = bits; at < rootSize; at += quint32(1) << length)
                table[at] = value;
        } else {
            const quint32 root = bits & quint32(lowBits(quint32(rootBits)));
            if (root != prefix) {
                // The subtable is as wide as the codes of this prefix need: grown while the
                // longer codes still to come would not fit.
                subBits = length - rootBits;
                int room = 1 << subBits;
                while (subBits + rootBits < longest) {
                    room -= remaining[subBits + rootBits];
                    if (room <= 0)
                        break;
                    ++subBits;
                    room <<= 1;
                }
                subStart = next;
                next += size_t(1) << subBits;
                if (next > capacity)
                    return false;
                std::fill(table + subStart, table + next, entry(invalidKind, 0));
                table[root] = entry(subtableKind, quint32(subStart), quint32(subBits));
                prefix = root;
            }
            const int step = length - rootBits;
            for (quint32 at = bits >> rootBits; at < (quint32(1) << subBits); at += 1u << step)
                table[subStart + at] = value;
        }
        --remaining[length];
        ++code;
    }
    return true;
}
