#pragma once

#include "WexaCore/Scripts/TextRange.h"

#include <QList>
#include <QString>

// The brace blocks of a script that the editor can fold, each named by the code that opens it
// and keyed so that the key stays while the user edits elsewhere. Linear in the text; safe on
// any thread.
namespace ScadFolds {

struct Region
{
    // 1-based lines of the opening "{" and its matching "}"; closeLine > openLine.
    int openLine = 0;
    int closeLine = 0;
    // What opens the block, for display.
    QString label;
    // label for the first region with that label, then label + "#2", "#3", …
    QString key;

    // What to hide when folded: from the start of the line after openLine to the start of
    // closeLine, so both of those lines stay visible; the empty range at 0 when nothing lies
    // between them. A text shorter than closeLine lines is hidden to its end.
    TextRange hiddenRange(const QList<qsizetype> &lineStarts, qsizetype textLength) const;

    bool operator==(const Region &) const = default;
};

size_t qHash(const Region &region, size_t seed = 0);

// Sorted by openLine; blocks on one opening line keep their closing order (inner first).
// Braces in strings and plain comments do not count; braces in annotation comments do.
QList<Region> regions(const QString &text);

// The text with every unit of its strings (quotes included) and plain comments, other than line
// breaks, replaced by a space. Annotation comments stay.
QString maskCommentsAndStrings(const QString &text);

// The label of a region opening on 1-based `line`: the text before its first "{"; a line that
// starts with "{" is named by the line above (up to 20 lines back); "block" when nothing is
// left; at most 60 user-perceived characters.
QString label(qsizetype line, const QList<qsizetype> &starts, const QString &text);

} // namespace ScadFolds

QDebug operator<<(QDebug debug, const ScadFolds::Region &region);
