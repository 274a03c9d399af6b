#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Numbers as data text, independent of the process locale in both directions.
namespace NumberText {

// Whole numbers below 1e15 in magnitude are written as integers ("3", "-12"); every other
// finite number in its shortest round-trip form ("0.1", "1e+20"). Non-finite numbers give "nan",
// "inf" or "-inf", which data writers must refuse before they get here.
QString format(double value);
// A finite number in plain decimal form with at most `decimals` fraction digits, rounded, with
// trailing zeros and a trailing point dropped ("2.5", "0.3333", "12345.678"); never an exponent.
// Non-finite numbers give the same words as format().
QString rounded(double value, int decimals);

// A finite number in plain decimal form with exactly `decimals` fraction digits, rounded, as
// printf's "%.1f" writes it ("20.0", "-0.5"); never an exponent. Non-finite numbers give the
// same words as format().
QString fixed(double value, int decimals);
// Reads a decimal number written by format() or typed by a user: optional sign, digits with an
// optional fraction and exponent. Blanks around it, "inf", "nan", hex and trailing text are
// refused.
std::optional<double> parse(QStringView text);

} // namespace NumberText
