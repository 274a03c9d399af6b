#pragma once

#include "WexaCore/Scripts/TextRange.h"

#include <QList>
#include <QStringView>

#include <optional>

// A small, forgiving scanner of OpenSCAD text for colouring: keywords and special variables,
// strings, numbers, comments and annotation comments (those whose text begins with "[", the
// customizer's group headers and option lists). It never fails and builds no tree; what it does
// not recognise is skipped. One linear pass; safe on any thread.
namespace ScadSyntax {

enum class Kind { keyword, string, number, comment, annotation };

struct Span
{
    TextRange range;
    Kind kind = Kind::keyword;

    bool operator==(const Span &) const = default;
};

// The 15 words coloured as keywords (exact case).
bool isKeyword(QStringView word);

// In text order, never overlapping. A string ends at its closing quote or before the end of its
// line (a backslash carries it over a line break); a block comment without its end runs to the
// end of the text.
QList<Span> spans(QStringView text);
// The first span that starts at or after `at`, which it moves past the span; none at the end.
// Calling it from 0 until it gives none yields spans() one at a time.
std::optional<Span> nextSpan(QStringView text, qsizetype &at);

} // namespace ScadSyntax

QDebug operator<<(QDebug debug, ScadSyntax::Kind kind);
QDebug operator<<(QDebug debug, const ScadSyntax::Span &span);
