#pragma once

#include <QDateTime>

#include <optional>

// Dates in the run index: seconds since 2001-01-01 00:00:00 UTC, with their fraction.
namespace StoreDate {

// Throws RunStoreError for an invalid date, which has no number.
double seconds(const QDateTime &date);
// nullopt for a number that is not finite or lies outside the dates QDateTime holds.
std::optional<QDateTime> date(double seconds);

} // namespace StoreDate
