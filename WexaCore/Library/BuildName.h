#pragma once

#include <QString>

#include <optional>

// The one rule for the names a user gives a build or a stack of builds in the history.
namespace BuildName {

// Longest build or stack name, in user-perceived characters.
inline constexpr qsizetype limit = 40;

// One line (every line break becomes a space), trimmed, cut to `limit` characters after the
// trim; nullopt when nothing is left.
std::optional<QString> cleaned(const QString &typed);

} // namespace BuildName
