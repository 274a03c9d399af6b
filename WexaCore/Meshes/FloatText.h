#pragma once

#include <QtGlobal>

#include <optional>

// Reading the numbers of mesh files from their bytes, as C's strtof and strtoll read them in the
// POSIX locale, but independent of the process locale and never accepting a partial word.
namespace FloatText {

// An optional sign, then decimal digits with optional fraction and exponent, or, when `hex` is
// set, also "0x" hexadecimal digits with a binary exponent. The whole range [begin, end) must be
// the number. Values too small for a float round towards zero; only finite results are taken,
// so infinity and NaN, spelled out or overflowing, give false.
bool readFloat(const char *begin, const char *end, float *out, bool hex);

// An optional "+" or "-" and at least one decimal digit, fitting a signed 64-bit integer; the
// whole range must be the number.
bool readInteger(const char *begin, const char *end, long long *out);

// The fast forms of mesh files' attribute values, read straight from the text at `p` with up
// to `end` readable: a plain decimal ([-]digits[.digits], at most seven digits before the point
// and seven after it) or a vertex index (one to seven digits), each ending at a double quote.
// They give where the quote stands, or nothing when the value is of another form, or lies so
// near halfway between two floats that only the exact path can round it; the caller then reads
// it with readFloat() or readInteger(), which take every form these take with the same result.
const char *readQuotedDecimal(const char *p, const char *end, float *out);
struct QuotedIndex
{
    quint32 value;
    const char *quote;
};
std::optional<QuotedIndex> readQuotedIndex(const char *p, const char *end);

} // namespace FloatText
