#pragma once

#include <QString>
#include <QStringList>

// The rules for the name of a project folder.
namespace ProjectName {

// The longest name, in user-perceived characters.
inline constexpr int limit = 60;

// The name trimmed of white space at both ends; throws ModelError (refused) with a sentence
// when it is empty, holds a control character (NUL, tab, line break, …), "/" or ":", is "." or
// "..", starts with "." or is too long.
QString validate(const QString &typed);

// `base` when no existing name matches it ignoring case (and blanks around the existing
// names), else the first free "base 2", "base 3", ….
QString suggestion(const QStringList &existing, const QString &base);

} // namespace ProjectName
