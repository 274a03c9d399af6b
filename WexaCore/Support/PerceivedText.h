#pragma once

#include <QString>
#include <QStringView>

// Lengths as a person counts them: user-perceived characters (grapheme clusters), so an emoji
// with modifiers or a letter with combining marks counts once. Name limits are measured this way.
namespace PerceivedText {

qsizetype length(QStringView text);

// The first `count` user-perceived characters of text (all of it when it is shorter).
QString left(const QString &text, qsizetype count);

} // namespace PerceivedText
