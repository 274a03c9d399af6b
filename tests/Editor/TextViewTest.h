#pragma once

// What the text view's tests share: the colours a view shows and those the core's scanner gives
// the whole text, the text a window model holds after the view's edits, and placing the caret.

#include "App/Editor/ScadHighlighter.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Scripts/ScadSyntax.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace TextViewTest {

// The foreground the view shows at each character of a line; 0 where it gives none.
inline QList<QRgb> lineColours(const QTextBlock &block)
{
    QList<QRgb> line(block.length() - 1, 0);
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        for (int at = range.start; at < range.start + range.length && at < line.size(); ++at)
            line[at] = range.format.foreground().color().rgb();
    }
    return line;
}

// The foreground the view shows at each character of its document.
inline QList<QRgb> shownColours(ScriptTextView &view)
{
    QList<QRgb> colours;
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next()) {
        colours += lineColours(block);
        if (block.next().isValid())
            colours.append(0);
    }
    return colours;
}

// The colours the core's scanner gives over the whole text, line breaks as 0. A span's part on a
// line keeps the text colour when it starts the highlighter's coloured length into that line or
// farther.
inline QList<QRgb> scannedColours(const QString &text)
{
    QList<QRgb> colours(text.size(), QColor(Theme::Colors::text).rgb());
    // The start of the line at `reached`, walked forward with the spans.
    qsizetype reached = 0;
    qsizetype line = 0;
    const auto lineOf = [&](qsizetype at) {
        for (; reached < at; ++reached) {
            if (text[reached] == u'\n')
                line = reached + 1;
        }
        return line;
    };
    for (const ScadSyntax::Span &span : ScadSyntax::spans(text)) {
        QColor colour;
        switch (span.kind) {
        case ScadSyntax::Kind::keyword:
            colour = Theme::accent();
            break;
        case ScadSyntax::Kind::string:
            colour = Theme::Colors::successText;
            break;
        case ScadSyntax::Kind::number:
            colour = Theme::Colors::textMuted;
            break;
        case ScadSyntax::Kind::comment:
            colour = Theme::Colors::textSubtle;
            break;
        case ScadSyntax::Kind::annotation:
            colour = Theme::Colors::warningText;
            break;
        }
        for (qsizetype at = span.range.location; at < span.range.end(); ++at) {
            const qsizetype start = lineOf(at);
            if (std::max(span.range.location, start) - start < ScadHighlighter::colouredLength)
                colours[at] = colour.rgb();
        }
    }
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'\n')
            colours[at] = 0;
    }
    return colours;
}

// The text the window model holds once it has taken, in order, every edit the view sent since it
// held `start`.
inline QString takeEdits(QString start, const QSignalSpy &edited)
{
    for (const QList<QVariant> &edit : edited)
        start.replace(edit.at(0).toInt(), edit.at(1).toInt(), edit.at(2).toString());
    return start;
}

inline void placeCaret(ScriptTextView &view, int line, int column)
{
    QTextCursor cursor(view.document()->findBlockByNumber(line - 1));
    cursor.setPosition(cursor.position() + column);
    view.setTextCursor(cursor);
}

} // namespace TextViewTest
