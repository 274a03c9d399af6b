#pragma once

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

} // namespace FloatText
