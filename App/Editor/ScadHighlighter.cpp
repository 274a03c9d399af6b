#include "App/Editor/ScadHighlighter.h"

#include "App/Editor/CollapsedLines.h"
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

// What a line leaves open for the next one, kept in the low bits of its block state. Those after
// `string` arise only inside a line, at a run out of view (see CollapsedLines): there one
// character on each side can make one token ("/" and "*", "*" and "/", a backslash and what it
// escapes), and a line comment runs on past the run.
enum Carry : int {
    none = 0,
    commentUndecided,
    comment,
    annotation,
    string,
    slash,
    commentStar,
    annotationStar,
    stringEscape,
    lineComment
};
constexpr int carryBits = 0x7;
// The line's text or the state above it changed since it was coloured.
constexpr int staleBit = 0x8;
// The line was coloured ahead of the ordered colouring, from a state that may not be final.
constexpr int aheadBit = 0x10;
// A block never coloured has the state -1.

// The text the scanner sees in front of a line, or of a part of one after a run, to reopen what
// comes before it left open: a bare "/*" leaves the comment's kind to this text, as it would be
// over the whole script.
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
    case slash:
        return QStringLiteral("/");
    case commentStar:
        return QStringLiteral("/*x*");
    case annotationStar:
        return QStringLiteral("/*[*");
    case stringEscape:
        return QStringLiteral("\"\\");
    case lineComment:
        return QStringLiteral("//");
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

// What the scanned text leaves open at its end, `last` being its last span: at the end of the
// line, or (`lineEnd` false) before a run of the line out of view, where a string or a line
// comment goes on and a last "/", "*" or backslash may join the run's first character.
int carryOf(QStringView scanned, const std::optional<ScadSyntax::Span> &last, bool lineEnd)
{
    if (!last || last->range.end() != scanned.size())
        return !lineEnd && scanned.endsWith(u'/') ? slash : none;
    const QStringView text = scanned.sliced(last->range.location, last->range.length);
    if (last->kind == ScadSyntax::Kind::string) {
        const auto backslashesBefore = [&text](qsizetype end) {
            qsizetype count = 0;
            while (count < end - 1 && text[end - 1 - count] == u'\\')
                ++count;
            return count;
        };
        if (backslashesBefore(text.size()) % 2 == 1)
            return lineEnd ? string : stringEscape;
        // A string ends with its line; inside the line only its closing quote ends it.
        const bool closed = text.size() >= 2 && text.back() == u'"'
            && backslashesBefore(text.size() - 1) % 2 == 0;
        return lineEnd || closed ? none : string;
    }
    if (!text.startsWith(u"/*"))
        return !lineEnd && text.startsWith(u"//") ? lineComment : none;
    if (text.size() >= 4 && text.endsWith(u"*/"))
        return none;
    const bool star = !lineEnd && text.size() >= 3 && text.endsWith(u'*');
    if (last->kind == ScadSyntax::Kind::annotation)
        return star ? annotationStar : annotation;
    if (text.sliced(2).trimmed().isEmpty())
        return commentUndecided;
    return star ? commentStar : comment;
}

// Joins each two ranges of one colour with the plain gap between them when it holds only
// punctuation and spaces: in the part shown of a line too long to lay out whole, such as a vector
// of numbers, each colour is a run the layout shapes on its own, and the commas between the
// numbers would double their count.
void joinAcrossPunctuation(
    QStringView text, QList<QTextLayout::FormatRange> &ranges, const QTextCharFormat &plain)
{
    const auto punctuation = [&text](qsizetype from, qsizetype length) {
        return std::all_of(text.begin() + from, text.begin() + from + length, [](QChar c) {
            return !c.isLetterOrNumber() && c != QChar::ObjectReplacementCharacter;
        });
    };
    qsizetype kept = 0;
    for (qsizetype index = 0; index < ranges.size(); ++index) {
        const QTextLayout::FormatRange &range = ranges.at(index);
        if (kept >= 2) {
            QTextLayout::FormatRange &before = ranges[kept - 2];
            const QTextLayout::FormatRange &gap = ranges.at(kept - 1);
            if (before.format != plain && before.format == range.format && gap.format == plain
                && before.start + before.length == gap.start
                && gap.start + gap.length == range.start && punctuation(gap.start, gap.length)) {
                before.length = range.start + range.length - before.start;
                --kept;
                continue;
            }
        }
        ranges[kept++] = range;
    }
    ranges.resize(kept);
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
    // A long line's runs out of view part it: each part shown is scanned after what comes before
    // it leaves open, and each run only for what it leaves open.
    const std::vector<CollapsedLines::Marker> markers
        = text.contains(QChar::ObjectReplacementCharacter)
        ? CollapsedLines::read(m_document, block.position(), block.position() + block.length() - 1)
              .markers
        : std::vector<CollapsedLines::Marker>();
    QList<QTextLayout::FormatRange> ranges;
    // The end of what has a colour so far, in the line's own units.
    qsizetype coloured = 0;
    qsizetype partStart = 0;
    for (size_t index = 0;; ++index) {
        const bool lastPart = index == markers.size();
        const qsizetype partEnd = lastPart ? text.size() : markers[index].position;
        // A run that ends the line leaves what the line leaves.
        if (!lastPart || partEnd > partStart || markers.empty())
            carry
                = colourPart(text, partStart, partEnd, carry, lastPart, formats, ranges, coloured);
        if (lastPart)
            break;
        carry = runCarry(markers[index].run, carry, partEnd + 1 == text.size());
        partStart = partEnd + 1;
    }
    if (coloured < text.size())
        ranges.append({int(coloured), int(text.size() - coloured), formats.plain});
    if (!markers.empty())
        joinAcrossPunctuation(text, ranges, formats.plain);
    QTextLayout *layout = block.layout();
    changed = layout->formats() != ranges;
    if (changed)
        layout->setFormats(ranges);
    return carry;
}

int ScadHighlighter::colourPart(const QString &text, qsizetype from, qsizetype to, int carry,
    bool lineEnd, const Formats &formats, QList<QTextLayout::FormatRange> &ranges,
    qsizetype &coloured)
{
    const QString prefix = reopening(carry);
    QString scanned = prefix;
    scanned += QStringView(text).sliced(from, to - from);
    std::optional<ScadSyntax::Span> last;
    qsizetype at = 0;
    while (const std::optional<ScadSyntax::Span> span = ScadSyntax::nextSpan(scanned, at)) {
        const qsizetype start = from + std::max(span->range.location - prefix.size(), qsizetype(0));
        const qsizetype end = from + span->range.end() - prefix.size();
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
    return carryOf(scanned, last, lineEnd);
}

int ScadHighlighter::runCarry(const CollapsedRun &run, int carry, bool lineEnd)
{
    // A run never changes, so what it leaves after each state is scanned for once.
    for (const RunCarry &known : m_runCarries) {
        if (!known.source.owner_before(run.source) && !run.source.owner_before(known.source)
            && known.from == run.from && known.length == run.length && known.carry == carry
            && known.lineEnd == lineEnd)
            return known.left;
    }
    int left = none;
    // After a closed token, only a slash or a quote opens what can be left open: a run of a
    // vector's numbers, millions of characters, is seen to hold neither far faster than scanned.
    const QStringView text = run.text();
    if (carry != none || text.contains(u'/') || text.contains(u'"')) {
        QString scanned = reopening(carry);
        scanned += text;
        std::optional<ScadSyntax::Span> last;
        qsizetype at = 0;
        while (const std::optional<ScadSyntax::Span> span = ScadSyntax::nextSpan(scanned, at))
            last = span;
        left = carryOf(scanned, last, lineEnd);
    }
    if (m_runCarries.size() >= runCarriesKept)
        m_runCarries.clear();
    m_runCarries.push_back({run.source, run.from, run.length, carry, lineEnd, left});
    return left;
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
