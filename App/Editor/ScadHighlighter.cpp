#include "App/Editor/ScadHighlighter.h"

#include "App/Theme/Theme.h"

#include "WexaCore/Scripts/ScadSyntax.h"

#include <algorithm>

namespace {

// What a line leaves open for the next one. The values are block states, so they are stable.
enum Carry : int { none = 0, commentUndecided, comment, annotation, string };

// The text the scanner sees in front of a line to reopen what the line above left open: a bare
// "/*" leaves the comment's kind to this line's text, as it would be over the whole script.
QString reopening(int carry)
{
    switch (carry) {
    case commentUndecided:
        return QStringLiteral("/*");
    case comment:
        return QStringLiteral("/*x");
    case annotation:
        return QStringLiteral("/*[");
    case string:
        return QStringLiteral("\"");
    default:
        return {};
    }
}

QColor colour(ScadSyntax::Kind kind)
{
    switch (kind) {
    case ScadSyntax::Kind::keyword:
        return Theme::accent();
    case ScadSyntax::Kind::string:
        return Theme::Colors::successText;
    case ScadSyntax::Kind::number:
        return Theme::Colors::textMuted;
    case ScadSyntax::Kind::comment:
        return Theme::Colors::textSubtle;
    case ScadSyntax::Kind::annotation:
        return Theme::Colors::warningText;
    }
    return Theme::Colors::text;
}

// What the last span leaves open when it reaches the end of the line.
int carryOf(QStringView scanned, const ScadSyntax::Span &last)
{
    if (last.range.end() != scanned.size())
        return none;
    const QStringView text = scanned.sliced(last.range.location, last.range.length);
    if (last.kind == ScadSyntax::Kind::string) {
        qsizetype backslashes = 0;
        while (backslashes < text.size() - 1 && text[text.size() - 1 - backslashes] == u'\\')
            ++backslashes;
        return backslashes % 2 == 1 ? string : none;
    }
    if (!text.startsWith(u"/*") || (text.size() >= 4 && text.endsWith(u"*/")))
        return none;
    if (last.kind == ScadSyntax::Kind::annotation)
        return annotation;
    return text.sliced(2).trimmed().isEmpty() ? commentUndecided : comment;
}

} // namespace

ScadHighlighter::ScadHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{ }

void ScadHighlighter::highlightBlock(const QString &text)
{
    // Every character gets its colour here, so the palette's text colour is left to the caret.
    QTextCharFormat plain;
    plain.setForeground(QColor(Theme::Colors::text));
    setFormat(0, int(text.size()), plain);

    const QString prefix = reopening(std::max(previousBlockState(), 0));
    const QString scanned = prefix + text;
    std::optional<ScadSyntax::Span> last;
    qsizetype at = 0;
    while (const std::optional<ScadSyntax::Span> span = ScadSyntax::nextSpan(scanned, at)) {
        const qsizetype start = std::max(span->range.location - prefix.size(), qsizetype(0));
        const qsizetype end = span->range.end() - prefix.size();
        QTextCharFormat format;
        format.setForeground(colour(span->kind));
        setFormat(int(start), int(end - start), format);
        last = span;
    }
    setCurrentBlockState(last ? carryOf(scanned, *last) : none);
}
