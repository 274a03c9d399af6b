#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>

// The decoding tables of deflate's prefix codes (RFC 1951): what each symbol of its three
// alphabets decodes to, and the building of a table from a block's code lengths. A table is built
// once a block, while the inflater reads its entries for every symbol, so the entries' accessors
// are here to be inlined into that loop.
namespace InflateTables {

// The bits a table looks up at once, before any subtable.
inline constexpr int literalRoot = 10;
inline constexpr int distanceRoot = 8;
inline constexpr int codeLengthRoot = 7;
inline constexpr int longestCode = 15;

// A decoding table's entry: bits 0-7 the bits the code takes, 8-11 the extra bits after it
// (or a subtable's index bits), 12-14 its kind, 16-31 its value (a literal, a base length or
// distance, a subtable's start).
using Entry = quint32;

constexpr Entry entry(quint32 kind, quint32 value, quint32 extra = 0)
{
    return value << 16 | kind << 12 | extra << 8;
}

constexpr quint32 codeBits(Entry e)
{
    return e & 0xFF;
}

constexpr quint32 extraBits(Entry e)
{
    return (e >> 8) & 0xF;
}

constexpr quint32 kindOf(Entry e)
{
    return (e >> 12) & 0x7;
}

constexpr quint32 valueOf(Entry e)
{
    return e >> 16;
}

constexpr quint64 lowBits(quint32 count)
{
    return (quint64(1) << count) - 1;
}

// What each symbol of the three alphabets decodes to. Literal and length codes share one
// alphabet; 286 and 287 exist only to complete the fixed code and are refused when used.
enum : quint32 { literalKind, lengthKind, endKind, subtableKind, invalidKind };

inline constexpr std::array<Entry, 288> literalSymbols = [] {
    constexpr quint32 base[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43,
        51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr quint32 extra[29]
        = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<Entry, 288> symbols {};
    for (quint32 s = 0; s < 256; ++s)
        symbols[s] = entry(literalKind, s);
    symbols[256] = entry(endKind, 0);
    for (quint32 s = 0; s < 29; ++s)
        symbols[257 + s] = entry(lengthKind, base[s], extra[s]);
    symbols[286] = symbols[287] = entry(invalidKind, 0);
    return symbols;
}();

inline constexpr std::array<Entry, 32> distanceSymbols = [] {
    constexpr quint32 base[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257,
        385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    std::array<Entry, 32> symbols {};
    for (quint32 s = 0; s < 30; ++s)
        symbols[s] = entry(lengthKind, base[s], s < 2 ? 0 : s / 2 - 1);
    symbols[30] = symbols[31] = entry(invalidKind, 0);
    return symbols;
}();

inline constexpr std::array<Entry, 19> codeLengthSymbols = [] {
    std::array<Entry, 19> symbols {};
    for (quint32 s = 0; s < 19; ++s)
        symbols[s] = entry(literalKind, s);
    return symbols;
}();

// Builds a canonical Huffman table of `rootBits` (subtables for longer codes) from the code
// lengths; false for lengths that make no prefix code zlib would accept.
bool build(const quint8 *lengths, int count, int rootBits, const Entry *symbols, Entry *table,
    size_t capacity);

} // namespace InflateTables
