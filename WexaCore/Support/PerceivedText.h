#pragma once

#include <QString>
#include <QStringView>

// Lengths as a person counts them: user-perceived characters (grapheme clusters), so an emoji
// with modifiers or a letter with combining marks counts once. Name limits are measured this way.
namespace PerceivedText {

qsizetype length(QStringView text);

// The first `count` user-perceived characters of text (all of it when it is shorter).
QString left(const QString &text, qsizetype count);

// The longest run of whole user-perceived characters from the start of text whose UTF-8 form
// takes at most `bytes` bytes (all of it when it fits): a cut never splits a multi-byte
// sequence, a surrogate pair or a letter from its marks. For limits of file names, which are
// counted in bytes.
QString leftBytes(const QString &text, qsizetype bytes);

} // namespace PerceivedText
