#include "FloatText.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// Plain decimals such as "-9.969172", the form mesh writers use, read on a fast path. With at
// most fifteen digits and fifteen decimals, the digits as a whole number and the power of ten are
// exact doubles, so one division gives the correctly rounded double. Rounding that to a float is
// then right unless the double lies within an ulp of a point halfway between two floats; those
// rare cases take the exact path.
std::optional<float> simpleDecimal(const char *begin, const char *end)
{
    static constexpr double powers[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    quint64 mantissa = 0;
    int decimals = -1;
    int digits = 0;
    for (const char *p = begin; p < end; ++p) {
        if (*p == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        const unsigned digit = unsigned(*p) - unsigned('0');
        if (digit > 9 || ++digits > 15)
            return std::nullopt;
        mantissa = mantissa * 10 + digit;
        if (decimals >= 0)
            ++decimals;
    }
    if (digits == 0)
        return std::nullopt;
    const double value = double(mantissa) / powers[std::max(decimals, 0)];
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
