#pragma once

#include "WexaCore/Scripts/TextRange.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

// A script's text as the local checks see it: the source, the same text with
// the insides of strings and the whole of comments blanked (so brackets and semicolons there do
// not count; the quotes of strings stay), and its lines with their bracket depth. Built in one
// linear pass; immutable once built.
class ScadCode
{
public:
    struct Line
    {
        // From the line's start to the next line's start, line break included.
        TextRange range;
        // range without the CR and LF units at its end.
        TextRange text;
        // Bracket depth at the start of the line (all three kinds together), never below 0.
        int depth = 0;
        // The line's first unit lies inside a string or comment that began before it.
        bool insideSpan = false;
    };

    // Characters that, first on a line, continue the previous line's expression.
    static constexpr std::u16string_view continuation = u"+-*/%<>=!&|?:.,";

    // The partner of an opening bracket, or 0 for any other unit.
    static char16_t closing(char16_t opening);
    // The partner of a closing bracket, or 0 for any other unit.
    static char16_t opening(char16_t closing);
    // Space, tab, LF and CR.
    static bool isBlank(char16_t unit);
    // What may start a name: ASCII letters, "_" and "$".
    static bool isNameStart(char16_t unit);
    // What may continue a name: a name start or an ASCII digit.
    static bool isNameUnit(char16_t unit);
    // Just past the "*/" that closes the block comment opening at `at`, or `count` when the
    // comment runs to the end.
    static qsizetype blockCommentEnd(const char16_t *text, qsizetype count, qsizetype at);

    explicit ScadCode(const QString &text);

    const QString &source() const { return m_source; }
    const QString &masked() const { return m_masked; }
    const QList<Line> &lines() const { return m_lines; }

    // The first non-blank masked unit within the line's text, or none.
    std::optional<qsizetype> firstCode(qsizetype line) const;
    // The last non-blank masked unit within the line's text, or none.
    std::optional<qsizetype> lastCode(qsizetype line) const;
    // The first non-blank masked unit on a line after the given one, or none.
    std::optional<qsizetype> nextCode(qsizetype afterLine) const;
    // Whether the masked text from offset on the line reads as an assignment: a name, blanks,
    // then "=" that is not "==".
    bool isAssignment(qsizetype from, qsizetype line) const;

private:
    QString m_source;
    QString m_masked;
    QList<Line> m_lines;
};
