#include "WexaCore/Meshes/FloatText.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

namespace {

constexpr double powers[]
    = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The float nearest to mantissa / 10^decimals, for at most fifteen digits and decimals, unless
// the double quotient lies too close to halfway between two floats to tell; see simpleDecimal().
std::optional<float> fromDigits(quint64 mantissa, int decimals)
{
    const double value = double(mantissa) / powers[decimals];
    if (value != 0 && (value < 1e-30 || value > 1e30))
        return std::nullopt; // keep clear of float subnormals and overflow
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 below = bits & ((quint64(1) << 29) - 1); // the bits a float drops
    const quint64 half = quint64(1) << 28;
    if (below + 2 >= half && below <= half + 2)
        return std::nullopt;
    return float(value);
}

// Plain decimals such as "-9.969172", the form mesh writers use, read on a fast path. With at
// most fifteen digits and fifteen decimals, the digits as a whole number and the power of ten are
// exact doubles, so one division gives the correctly rounded double. Rounding that to a float is
// then right unless the double lies within an ulp of a point halfway between two floats; those
// rare cases take the exact path.
std::optional<float> simpleDecimal(const char *begin, const char *end)
{
    // The whole part, then the fraction after a point, each in a loop of its own that tests
    // only for a digit.
    quint64 mantissa = 0;
    const char *p = begin;
    // Reads at most `most` digits, and not past the end.
    const auto digitsTo = [&](qsizetype most) {
        const char *const limit = end - p > most ? p + most : end;
        for (; p < limit; ++p) {
            const unsigned digit = unsigned(*p) - unsigned('0');
            if (digit > 9)
                break;
            mantissa = mantissa * 10 + digit;
        }
    };
    // Past fifteen digits the mantissa is no longer exact: one more is read, and refused below.
    constexpr qsizetype mostDigits = 15;
    digitsTo(mostDigits + 1);
    const qsizetype whole = p - begin;
    int decimals = 0;
    if (p < end && *p == '.') {
        const char *fraction = ++p;
        digitsTo(mostDigits + 1 - whole);
        decimals = int(p - fraction);
    }
    if (p != end || whole + decimals == 0 || whole + decimals > mostDigits)
        return std::nullopt;
    return fromDigits(mantissa, decimals);
}

// The run of decimal digits at `p`, at most eight, read at once: its length and value. The
// eight bytes from `p` must be readable.
struct Digits
{
    int count;
    quint32 value;
};

Digits eightDigits(const char *p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    const quint64 digits = word - 0x3030303030303030ull;
    // The top bit of each byte that is not a digit: below '0' it wraps, above '9' adding 0x76
    // carries into it. A borrow or carry only reaches the bytes after, past the first non-digit.
    const quint64 other = (digits | (digits + 0x7676767676767676ull)) & 0x8080808080808080ull;
    const int count = other ? std::countr_zero(other) / 8 : 8;
    if (count == 0)
        return {0, 0};
    // The digits moved to the top bytes, zeros before them, then combined in pairs, fours and
    // eights (the first byte is the most significant digit).
    quint64 value = digits << (64 - 8 * count);
    value = value * 10 + (value >> 8);
    value = (((value & 0x000000FF000000FFull) * (100 + (1000000ull << 32)))
                + (((value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))))
        >> 32;
    return {count, quint32(value)};
}

} // namespace

namespace FloatText {

bool readFloat(const char *begin, const char *end, float *out, bool hex)
{
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin == '+' || *begin == '-')
        return false;
    if (const std::optional<float> simple = simpleDecimal(begin, end)) {
        *out = negative ? -*simple : *simple;
        return true;
    }
    auto format = std::chars_format::general;
    if (hex && end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        format = std::chars_format::hex;
        begin += 2;
    }
    float value = 0;
    auto result = std::from_chars(begin, end, value, format);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars refuses underflow as well as overflow; strtof rounds the first to zero.
        double wide = 0;
        result = std::from_chars(begin, end, wide, format);
        value = float(wide);
    }
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return false;
    *out = negative ? -value : value;
    return true;
}

const char *readQuotedDecimal(const char *p, const char *end, float *out)
{
    // Each run of digits is read as eight bytes, which must be there.
    if (end - p < 1 + 8)
        return nullptr;
    const bool negative = *p == '-';
    p += negative;
    const Digits whole = eightDigits(p);
    if (whole.count == 8)
        return nullptr;
    p += whole.count;
    Digits fraction {0, 0};
    if (*p == '.') {
        if (end - ++p < 8)
            return nullptr;
        fraction = eightDigits(p);
        if (fraction.count == 8)
            return nullptr;
        p += fraction.count;
    }
    if (*p != '"' || whole.count + fraction.count == 0)
        return nullptr;
    static constexpr quint32 scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const std::optional<float> value
        = fromDigits(quint64(whole.value) * scale[fraction.count] + fraction.value, fraction.count);
    if (!value)
        return nullptr;
    *out = negative ? -*value : *value;
    return p;
}

std::optional<QuotedIndex> readQuotedIndex(const char *p, const char *end)
{
    if (end - p < 8)
        return std::nullopt;
    const Digits run = eightDigits(p);
    if (run.count == 0 || run.count == 8 || p[run.count] != '"')
        return std::nullopt;
    return QuotedIndex {run.value, p + run.count};
}

bool readInteger(const char *begin, const char *end, long long *out)
{
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end)
        return false;
    long long value = 0;
    if (end - begin <= 18) { // too few digits to overflow
        for (const char *p = begin; p < end; ++p) {
            const unsigned digit = unsigned(*p) - unsigned('0');
            if (digit > 9)
                return false;
            value = value * 10 + digit;
        }
        *out = negative ? -value : value;
        return true;
    }
    // Accumulated as a negative number, whose range reaches the most negative value.
    for (const char *p = begin; p < end; ++p) {
        const unsigned digit = unsigned(*p) - unsigned('0');
        if (digit > 9 || __builtin_mul_overflow(value, 10LL, &value)
            || __builtin_sub_overflow(value, (long long)digit, &value)) {
            return false;
        }
    }
    if (!negative) {
        if (value == std::numeric_limits<long long>::min())
            return false;
        value = -value;
    }
    *out = value;
    return true;
}

} // namespace FloatText
