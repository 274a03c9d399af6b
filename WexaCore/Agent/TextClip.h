#pragma once

#include <QString>

// Long texts for a model are kept at both ends: their first and last user-perceived
// characters around a mark that says how many were left out, so a log keeps its command and its
// final error, and a file its head and its tail.
namespace TextClip {

// The text when it has at most `limit` characters; otherwise its first `head` and last `tail`
// characters around "\n… N characters dropped …\n", N being the characters between them.
QString clip(const QString &text, qsizetype limit, qsizetype head, qsizetype tail);

} // namespace TextClip
