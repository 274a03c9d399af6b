#include "FloatText.h"

#include <charconv>
#include <cmath>
#include <system_error>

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
    if (begin < end && *begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return false;
    }
    long long value = 0;
    const auto result = std::from_chars(begin, end, value, 10);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    *out = value;
    return true;
}

} // namespace FloatText
