#pragma once

#include "WexaCore/Scripts/ScadSyntax.h"
#include "WexaCore/Scripts/TextRange.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// A script's text as the local checks see it, read one line at a time: the source with the
// insides of strings and the whole of comments blanked (so brackets and semicolons there do not
// count; the quotes of strings stay), and each line with its bracket depth. One linear pass that
// holds the current line and span only, so the cost per byte does not grow with the script.
// Not copyable: it refers to the text it was made with, which must outlive it.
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
    ScadCode(const ScadCode &) = delete;
    ScadCode &operator=(const ScadCode &) = delete;

    // Moves to the next line, the first on the first call; false past the last. A text has one
    // line more than it has line breaks (CR, LF or CR LF).
    bool next();

    // Of the current line: its number from 0, its ranges and depth, and its masked units
    // (range.length of them, line break included).
    qsizetype index() const { return m_index; }
    const Line &line() const { return m_line; }
    std::u16string_view masked() const { return m_masked; }
    // The masked unit at an offset of the text within the current line.
    char16_t unit(qsizetype at) const { return m_masked[size_t(at - m_line.range.location)]; }

    // The first and the last non-blank masked unit within the current line's text, or none.
    std::optional<qsizetype> firstCode() const;
    std::optional<qsizetype> lastCode() const;
    // Whether the masked text from offset on the current line reads as an assignment: a name,
    // blanks, then "=" that is not "==".
    bool isAssignment(qsizetype from) const;

private:
    // Moves m_span to the next span that blanks its units, or to none past the last.
    void nextMasking();

    const QString &m_source;
    qsizetype m_scanned = 0; // where the search for the next span goes on
    // The first span that blanks its units and ends past the current line's start.
    std::optional<ScadSyntax::Span> m_span;
    qsizetype m_next = 0; // where the next line starts
    qsizetype m_index = -1;
    bool m_done = false;
    int m_depth = 0; // at the start of the next line
    Line m_line;
    std::u16string m_masked;
};
