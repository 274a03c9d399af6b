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

// Reads a decimal number written by format() or typed by a user: optional sign, digits with an
// optional fraction and exponent. Blanks around it, "inf", "nan", hex and trailing text are
// refused.
std::optional<double> parse(QStringView text);

} // namespace NumberText
