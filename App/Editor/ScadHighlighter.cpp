#include "App/Editor/ScadHighlighter.h"

#include "App/Editor/SourceLayout.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Scripts/ScadSyntax.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace {

// What a line leaves open for the next one, kept in the low bits of its block state.
enum Carry : int { none = 0, commentUndecided, comment, annotation, string };
constexpr int carryBits = 0x7;
// The line's text or the state above it changed since it was coloured.
constexpr int staleBit = 0x8;
// The line was coloured ahead of the ordered colouring, from a state that may not be final.
constexpr int aheadBit = 0x10;
// A block never coloured has the state -1.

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

int carryAbove(const QTextBlock &block)
{
    const QTextBlock above = block.previous();
    return above.isValid() && above.userState() >= 0 ? above.userState() & carryBits : none;
}

} // namespace

// The formats of one colouring pass, read from the theme as it is then.
struct ScadHighlighter::Formats
{
    Formats()
    {
        // Every character gets its colour, so the palette's text colour is left to the caret.
        plain.setForeground(QColor(Theme::Colors::text));
        for (const ScadSyntax::Kind kind : {ScadSyntax::Kind::keyword, ScadSyntax::Kind::string,
                 ScadSyntax::Kind::number, ScadSyntax::Kind::comment, ScadSyntax::Kind::annotation})
            kinds[size_t(kind)].setForeground(colour(kind));
    }

    QTextCharFormat plain;
    std::array<QTextCharFormat, 5> kinds;
};

ScadHighlighter::ScadHighlighter(QTextDocument &document, InView inView, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_inView(std::move(inView))
    , m_dirtyEnd(document.blockCount())
    , m_lineCount(document.blockCount())
{
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &ScadHighlighter::slice);
    connect(&document, &QTextDocument::contentsChange, this, &ScadHighlighter::contentsChanged);
}

bool ScadHighlighter::isDone() const
{
    return m_next >= std::min(m_dirtyEnd, m_document.blockCount());
}

void ScadHighlighter::colourInView()
{
    const int count = m_document.blockCount();
    const auto [shownFirst, shownLast] = m_inView();
    const int first = std::clamp(shownFirst - margin, 0, count - 1);
    const int last = std::clamp(shownLast + margin, 0, count - 1);
    if (m_next <= last) {
        if (first - m_next > reach)
            colourAhead(first, last);
        else
            colourInOrder(last, -1);
    }
    scheduleSlices();
}

void ScadHighlighter::rehighlight()
{
    for (QTextBlock block = m_document.firstBlock(); block.isValid(); block = block.next()) {
        if (block.userState() >= 0)
            block.setUserState(block.userState() | staleBit);
    }
    m_next = 0;
    m_dirtyEnd = m_document.blockCount();
    colourInView();
}

void ScadHighlighter::contentsChanged(int position, int removed, int added)
{
    QTextBlock block = m_document.findBlock(position);
    if (!block.isValid())
        return;
    const QTextBlock end = m_document.findBlock(position + added + (removed > 0 ? 1 : 0));
    const int first = block.blockNumber();
    const int count = m_document.blockCount();
    const int last = end.isValid() ? end.blockNumber() : count - 1;
    // Lines waiting below the edit moved with it.
    if (m_dirtyEnd > first)
        m_dirtyEnd = std::max(first, m_dirtyEnd + count - m_lineCount);
    m_lineCount = count;
    m_dirtyEnd = std::max(m_dirtyEnd, last + 1);
    // Lines above the edit keep their colours; the edited ones and what follows from them are
    // coloured in order from here.
    m_next = std::min(m_next, first);
    for (int number = first; block.isValid() && number <= last; ++number, block = block.next()) {
        if (block.userState() >= 0)
            block.setUserState(block.userState() | staleBit);
    }
    colourInView();
}

void ScadHighlighter::colourInOrder(int last, int budgetMs)
{
    const int count = m_document.blockCount();
    if (isDone() || m_next > last)
        return;
    const Formats formats;
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = m_document.findBlockByNumber(m_next);
    int carry = carryAbove(block);
    int number = m_next;
    Recoloured recoloured;
    while (block.isValid() && number <= last && number < m_dirtyEnd) {
        const int state = block.userState();
        if (state < 0 || (state & (staleBit | aheadBit)) != 0) {
            bool changed = false;
            const int left = colourBlock(block, carry, formats, changed);
            if (changed)
                recoloured.add(block, number);
            // The line below was scanned after what this one left before; when that differs,
            // it is coloured again.
            if (state < 0 || left != (state & carryBits)) {
                QTextBlock below = block.next();
                if (below.isValid() && below.userState() >= 0)
                    below.setUserState(below.userState() | staleBit);
                m_dirtyEnd = std::max(m_dirtyEnd, number + 2);
            }
            block.setUserState(left);
            carry = left;
        } else {
            carry = state & carryBits;
        }
        block = block.next();
        ++number;
        if (budgetMs >= 0 && number % 32 == 0 && clock.elapsed() >= budgetMs)
            break;
    }
    m_next = number;
    if (isDone()) {
        // Every line has its final colours.
        m_next = count;
        m_dirtyEnd = 0;
    }
    markRedrawn(recoloured);
}

void ScadHighlighter::colourAhead(int first, int last)
{
    const Formats formats;
    QTextBlock block = m_document.findBlockByNumber(first);
    Recoloured recoloured;
    for (int number = first; block.isValid() && number <= last; ++number, block = block.next()) {
        const int state = block.userState();
        if (state >= 0 && (state & staleBit) == 0)
            continue;
        bool changed = false;
        const int left = colourBlock(block, carryAbove(block), formats, changed);
        block.setUserState(left | aheadBit);
        if (changed)
            recoloured.add(block, number);
        m_dirtyEnd = std::max(m_dirtyEnd, number + 1);
    }
    markRedrawn(recoloured);
}

int ScadHighlighter::colourBlock(
    QTextBlock &block, int carry, const Formats &formats, bool &changed)
{
    const QString text = block.text();
    const QString prefix = reopening(carry);
    const QString scanned = prefix + text;
    QList<QTextLayout::FormatRange> ranges;
    std::optional<ScadSyntax::Span> last;
    qsizetype at = 0;
    // The end of what has a colour so far, in the line's own units.
    qsizetype coloured = 0;
    while (const std::optional<ScadSyntax::Span> span = ScadSyntax::nextSpan(scanned, at)) {
        const qsizetype start = std::max(span->range.location - prefix.size(), qsizetype(0));
        const qsizetype end = span->range.end() - prefix.size();
        last = span;
        // Past the coloured length the line is only scanned for what it leaves open.
        if (start >= colouredLength)
            continue;
        if (start > coloured)
            ranges.append({int(coloured), int(start - coloured), formats.plain});
        if (end > start)
            ranges.append({int(start), int(end - start), formats.kinds[size_t(span->kind)]});
        coloured = std::max(coloured, end);
    }
    if (coloured < text.size())
        ranges.append({int(coloured), int(text.size() - coloured), formats.plain});
    QTextLayout *layout = block.layout();
    changed = layout->formats() != ranges;
    if (changed)
        layout->setFormats(ranges);
    return last ? carryOf(scanned, *last) : none;
}

void ScadHighlighter::Recoloured::add(const QTextBlock &block, int number)
{
    if (firstPosition < 0) {
        firstPosition = block.position();
        firstLine = number;
    }
    endPosition = block.position() + block.length();
    lastLine = number;
}

void ScadHighlighter::markRedrawn(const Recoloured &lines)
{
    if (lines.firstPosition < 0)
        return;
    // New colours leave the document a pending change, which the next keystroke would otherwise
    // report as its own, reaching from these lines to the caret and laying out and repainting
    // everything between; lines out of view settle it without a repaint.
    const int length = lines.endPosition - lines.firstPosition;
    const auto [shownFirst, shownLast] = m_inView();
    auto *layout = qobject_cast<SourceLayout *>(m_document.documentLayout());
    if (layout && (lines.lastLine < shownFirst || lines.firstLine > shownLast))
        layout->recolouredOutOfView(lines.firstPosition, length);
    else
        m_document.markContentsDirty(lines.firstPosition, length);
}

void ScadHighlighter::slice()
{
    colourInOrder(m_document.blockCount(), sliceMs);
    if (isDone())
        m_slices.stop();
}

void ScadHighlighter::scheduleSlices()
{
    if (!isDone() && !m_slices.isActive())
        m_slices.start();
}
