/*
 * Keeps very long lines short in a text document by showing a part and putting one marker
 * character where the rest belongs. The marker's format carries the run it hides, a slice of a
 * shared source string, and m_markers holds the markers' document positions in ascending order, as
 * the binary searches need. shownForm() shortens a text, adopt() and insert() put it in the
 * document, open() shows another part of a line, and follow() turns document changes into changes
 * of the whole text. Changes must reach follow() in order, or the stored positions go stale.
 */
#include "App/Editor/CollapsedLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The character alone does not make a marker, since a text may contain it too; it counts only
// together with a format that runOf() accepts.
constexpr QChar markerCharacter = QChar::ObjectReplacementCharacter;

// The characters the document takes for line breaks ("\r\n" as one).
bool isBreak(QChar character)
{
    const char16_t unit = character.unicode();
    return unit == u'\n' || unit == u'\r' || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1;
}

bool placedBefore(const CollapsedLines::Marker &marker, qsizetype position)
{
    return marker.position < position;
}

// The extra characters the markers before `at` stand for, beside the one each takes.
qsizetype extraBefore(const std::vector<CollapsedLines::Marker> &markers, qsizetype at)
{
    // A marker at 10 for a run of 500 characters adds 499 to each position from 11 on. Position 10
    // itself gets nothing, as it lies before the run.
    qsizetype extra = 0;
    for (const CollapsedLines::Marker &marker : markers) {
        if (marker.position >= at)
            break;
        extra += marker.run.length - 1;
    }
    return extra;
}

// The end of a part of `line` shown up to `end`, pulled back so as not to split a surrogate pair.
qsizetype wholeEnd(QStringView line, qsizetype end)
{
    // If the last character shown is the first half of a pair, it moves into the hidden run with
    // its other half; an end at 0 or at the line's end stays.
    return end > 0 && end < line.size() && line[end - 1].isHighSurrogate() ? end - 1 : end;
}

} // namespace

CollapsedLines::CollapsedLines(QTextDocument &document)
    : m_document(document)
{ }

std::optional<CollapsedRun> CollapsedLines::Shown::runAt(qsizetype at) const
{
    const auto found = std::lower_bound(markers.cbegin(), markers.cend(), at, placedBefore);
    if (found == markers.cend() || found->position != at)
        return std::nullopt;
    return found->run;
}

// Returns the given range of the shown text with each marker replaced by its run. For two
// characters, a marker for 500 and two more, expanded(0, 5) reserves 5 + 499 and returns 504
// characters.
QString CollapsedLines::Shown::expanded(qsizetype from, qsizetype to) const
{
    QString whole;
    whole.reserve(to - from + extraBefore(markers, to) - extraBefore(markers, from));
    qsizetype copied = from;
    for (auto marker = std::lower_bound(markers.cbegin(), markers.cend(), from, placedBefore);
         marker != markers.cend() && marker->position < to; ++marker) {
        whole += QStringView(text).sliced(copied, marker->position - copied);
        whole += marker->run.text();
        copied = marker->position + 1;
    }
    whole += QStringView(text).sliced(copied, to - copied);
    return whole;
}

std::optional<CollapsedRun> CollapsedLines::runOf(const QTextFormat &format)
{
    if (format.objectType() != markerType)
        return std::nullopt;
    // The type is checked because value() would turn a missing or foreign property into a default
    // run instead of failing.
    const QVariant run = format.property(runProperty);
    if (run.metaType() != QMetaType::fromType<CollapsedRun>())
        return std::nullopt;
    return run.value<CollapsedRun>();
}

QTextCharFormat CollapsedLines::markerFormat(const CollapsedRun &run)
{
    // With the run stored in the format, undoing or redoing an edit brings the run back along with
    // its character, and read() can recover it from the document alone.
    QTextCharFormat format;
    format.setObjectType(markerType);
    format.setProperty(runProperty, QVariant::fromValue(run));
    return format;
}

CollapsedLines::Shown CollapsedLines::read(const QTextDocument &document, int from, int to)
{
    // Read line by line and piece by piece: a cursor's selection walks the document's pieces
    // and costs more than the rest of a keystroke.
    Shown shown;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        // A block's length counts its break, so this is the position of the break: a block at 0
        // holding "abc" has length 4 and ends at 3. Reading 0 to 4 gives the three letters and a
        // "\n".
        const int lineEnd = block.position() + block.length() - 1;
        for (QTextBlock::iterator piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min({to, lineEnd, fragment.position() + fragment.length()});
            if (start >= end)
                continue;
            const QString text = fragment.text();
            const QStringView part
                = QStringView(text).sliced(start - fragment.position(), end - start);
            if (const std::optional<CollapsedRun> run = runOf(fragment.charFormat())) {
                // One fragment can hold several characters of the same format, so each is tested,
                // and ordinary text that carries a marker's format stays text.
                for (qsizetype at = 0; at < part.size(); ++at) {
                    if (part[at] == markerCharacter)
                        shown.markers.push_back({int(shown.text.size() + at), *run});
                }
            }
            shown.text += part;
        }
        if (to > lineEnd)
            shown.text += QLatin1Char('\n');
    }
    return shown;
}

CollapsedLines::Shown CollapsedLines::shownForm(const QString &text)
{
    Shown shown;
    std::shared_ptr<const QString> source;
    qsizetype copied = 0;
    qsizetype lineStart = 0;
    const qsizetype size = text.size();
    const QChar *characters = text.constData();
    // Runs one step past the last character, so the end of the text closes the last line just as a
    // break does.
    for (qsizetype at = 0; at <= size; ++at) {
        // Most characters lie between the breaks' code units: one test passes them.
        if (at < size) {
            const char16_t unit = characters[at].unicode();
            if ((unit > u'\r' && unit < 0x2029) || !isBreak(characters[at]))
                continue;
        }
        if (at - lineStart > longLine) {
            if (!source)
                source = std::make_shared<const QString>(text);
            // Were shownLength 100, a long line from 1000 to 6000 would show 1000 to 1100 and hide
            // a run of 4900. Copying resumes at 6000, so the break itself stays in the shown text.
            const qsizetype end = wholeEnd(text, lineStart + shownLength);
            shown.text += QStringView(text).sliced(copied, end - copied);
            shown.markers.push_back({int(shown.text.size()), CollapsedRun {source, end, at - end}});
            shown.text += markerCharacter;
            copied = at;
        }
        lineStart = at + 1;
    }
    // Without long lines the text is returned as it is, sharing its data instead of building a
    // copy.
    if (shown.markers.empty())
        shown.text = text;
    else
        shown.text += QStringView(text).sliced(copied);
    return shown;
}

// Expects the document to hold exactly shown.text already; this only records the markers and puts
// their formats on the characters standing there.
void CollapsedLines::adopt(const Shown &shown)
{
    m_markers.clear();
    if (shown.markers.empty())
        return;
    // The document holds "\r\n" as one break, so a marker's place in it comes before the one in
    // the text by the pairs ahead of it.
    qsizetype pairs = 0;
    qsizetype counted = 0;
    for (const Marker &marker : shown.markers) {
        for (; counted < marker.position; ++counted) {
            if (shown.text[counted] == u'\r' && shown.text[counted + 1] == u'\n')
                ++pairs;
        }
        // In "a\r\nbc" followed by a marker, the marker is at 5 in the text and at 4 in the
        // document. The count of pairs carries on from marker to marker, so the text is walked
        // once.
        m_markers.push_back({int(marker.position - pairs), marker.run});
    }
    // The document took the text with no history to undo; its markers add none.
    const bool undo = m_document.isUndoRedoEnabled();
    m_document.setUndoRedoEnabled(false);
    QTextCursor cursor(&m_document);
    for (const Marker &marker : m_markers) {
        cursor.setPosition(marker.position);
        cursor.setPosition(marker.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(markerFormat(marker.run));
    }
    m_document.setUndoRedoEnabled(undo);
}

void CollapsedLines::insert(QTextCursor &cursor, const QString &text) const
{
    const Shown shown = shownForm(text);
    // The edit block makes all the pieces one undo step. m_markers is left alone here: follow()
    // adds the new markers when the change is reported.
    cursor.beginEditBlock();
    qsizetype copied = 0;
    for (const Marker &marker : shown.markers) {
        // The plain format is given explicitly, or text after a marker would take over the
        // marker's format.
        cursor.insertText(shown.text.sliced(copied, marker.position - copied), QTextCharFormat());
        cursor.insertText(QString(markerCharacter), markerFormat(marker.run));
        copied = marker.position + 1;
    }
    cursor.insertText(shown.text.sliced(copied), QTextCharFormat());
    cursor.endEditBlock();
}

qsizetype CollapsedLines::textPosition(int position) const
{
    // A marker's own position maps to the start of its run, and the position after it to the run's
    // end.
    return position + extraBefore(m_markers, position);
}

// Rebuilds the changed range as it was and compares it with what the document holds now. On entry
// m_markers must still describe the old document, and before() and size the old whole text.
// Returns the smallest single replacement in whole-text positions, or nothing if the whole text
// stayed the same.
std::optional<TextSplice> CollapsedLines::follow(
    int position, int removed, int added, const TextBefore &before, qsizetype size)
{
    // The document counts a break after its last line that the text does not have.
    const int end = std::min(position + added, m_document.characterCount() - 1);
    const int start = std::min(position, end);
    const Shown now = read(m_document, start, end);
    // The same range as it was: the text it held, the markers that were in it as they were.
    const auto first = std::lower_bound(m_markers.begin(), m_markers.end(), position, placedBefore);
    const auto last = std::lower_bound(first, m_markers.end(), position + removed, placedBefore);
    qsizetype extra = extraBefore(m_markers, position);
    const qsizetype from = std::min(position + extra, size);
    Shown was;
    qsizetype taken = from;
    for (auto marker = first; marker != last; ++marker) {
        // Take a marker at 10 for 500 characters and a change at 8 that removes 5. Old text 8 to
        // 10 is read, the marker stands for 10 to 510, and 510 to 512 follows: five characters, as
        // in the document.
        const qsizetype runStart = marker->position + extra;
        was.text += before(taken, runStart - taken);
        was.markers.push_back({int(was.text.size()), marker->run});
        was.text += markerCharacter;
        taken = runStart + marker->run.length;
        extra += marker->run.length - 1;
    }
    const qsizetype to = std::min(position + removed + extra, size);
    if (to > taken)
        was.text += before(taken, to - taken);

    // The markers follow the change: those it removed go, those it holds now come.
    const auto kept = m_markers.erase(first, last);
    // Replacing 1 character by 3 moves the later markers 2 to the right. The new ones then go in
    // at the gap, which keeps the list sorted.
    for (auto marker = kept; marker != m_markers.end(); ++marker)
        marker->position += added - removed;
    std::vector<Marker> put;
    for (const Marker &marker : now.markers)
        put.push_back({start + marker.position, marker.run});
    m_markers.insert(kept, put.cbegin(), put.cend());

    // New colours report their lines as changed, alone or around an edit: only the characters
    // that differ go up. A marker is the same character as another only for the same run.
    const auto same = [&was, &now](qsizetype at, qsizetype nowAt) {
        return was.text[at] == now.text[nowAt]
            && (was.text[at] != markerCharacter || was.runAt(at) == now.runAt(nowAt));
    };
    const qsizetype wasSize = was.text.size();
    const qsizetype nowSize = now.text.size();
    const qsizetype shorter = std::min(wasSize, nowSize);
    qsizetype head = 0;
    while (head < shorter && same(head, head))
        ++head;
    qsizetype tail = 0;
    // The limit keeps head and tail from overlapping: from "aa" to "aaa" the head takes 2, the
    // tail 0, and one "a" is reported as inserted. Otherwise the removed length could become
    // negative.
    while (tail < shorter - head && same(wasSize - 1 - tail, nowSize - 1 - tail))
        ++tail;
    if (head == wasSize && head == nowSize)
        return std::nullopt;
    // Positions in the rebuilt range count a marker as one character, so the runs before them are
    // added to get positions in the whole text.
    const qsizetype changeFrom = from + head + extraBefore(was.markers, head);
    const qsizetype changeTo = from + wasSize - tail + extraBefore(was.markers, wasSize - tail);
    TextSplice change {changeFrom, changeTo - changeFrom, now.expanded(head, nowSize - tail)};
    const auto within = [head](const Shown &shown, qsizetype end) {
        return std::any_of(shown.markers.cbegin(), shown.markers.cend(),
            [&](const Marker &marker) { return marker.position >= head && marker.position < end; });
    };
    if (!within(was, wasSize - tail) && !within(now, nowSize - tail))
        return change;
    // Markers went and others came (another part of a line shown, an edit undone): their runs
    // may hold the same characters, and only those that differ changed.
    const QString removedText = before(change.position, change.removed);
    const QString &inserted = change.inserted;
    const qsizetype least = std::min(removedText.size(), inserted.size());
    qsizetype lead = 0;
    while (lead < least && removedText[lead] == inserted[lead])
        ++lead;
    qsizetype trail = 0;
    while (trail < least - lead
        && removedText[removedText.size() - 1 - trail] == inserted[inserted.size() - 1 - trail])
        ++trail;
    // This is how open() ends: the document shows another part of the line, but the whole text is
    // equal.
    if (lead == removedText.size() && lead == inserted.size())
        return std::nullopt;
    // With "abcd" removed and "abXd" inserted, the lead is 2 and the trail 1, so one character at
    // position + 2 is replaced by "X".
    return TextSplice {change.position + lead, change.removed - lead - trail,
        inserted.sliced(lead, inserted.size() - lead - trail)};
}

QString CollapsedLines::text(int from, int to) const
{
    const Shown shown = read(m_document, from, to);
    return shown.expanded(0, shown.text.size());
}

bool CollapsedLines::isMarker(int position) const
{
    const auto found
        = std::lower_bound(m_markers.cbegin(), m_markers.cend(), position, placedBefore);
    return found != m_markers.cend() && found->position == position;
}

std::optional<int> CollapsedLines::markerAt(const QPlainTextEdit &view, const QPointF &point) const
{
    const int near = view.cursorForPosition(point.toPoint()).position();
    // The cursor lands in the gap nearest the point, so the marker pressed may lie on either side
    // of it. At the document's start near - 1 is -1, which matches no marker.
    for (const int position : {near, near - 1}) {
        if (!isMarker(position))
            continue;
        QTextCursor before(&m_document);
        before.setPosition(position);
        QTextCursor after(&m_document);
        after.setPosition(position + 1);
        const QRect left = view.cursorRect(before);
        const QRectF drawn(left.topLeft(), QPointF(view.cursorRect(after).left(), left.bottom()));
        if (drawn.contains(point))
            return position;
    }
    return std::nullopt;
}

bool CollapsedLines::standsBefore(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    // False for the last character before the break: in a line from 0 whose break is at 6,
    // position 4 gives true and 5 gives false.
    return position + 1 < block.position() + block.length() - 1;
}

bool CollapsedLines::anyIn(int from, int to) const
{
    const auto found = std::lower_bound(m_markers.cbegin(), m_markers.cend(), from, placedBefore);
    return found != m_markers.cend() && found->position < to;
}

// Finds the line in the source its markers already share, so that opening it again and again needs
// no new copy. An edited line no longer matches and is copied into a new source starting at 0. The
// line must hold at least one marker.
std::pair<std::shared_ptr<const QString>, qsizetype> CollapsedLines::wholeLine(const Shown &line)
{
    const Marker &first = line.markers.front();
    const std::shared_ptr<const QString> &source = first.run.source;
    const QStringView copy(*source);
    // If the text before the first marker is unedited, the line starts this far into the source: a
    // run from 1100 behind 100 shown characters gives 1000. A negative result means more text
    // stands there than the source has.
    const qsizetype lineFrom = first.run.from - first.position;
    bool whole = lineFrom >= 0;
    qsizetype at = lineFrom;
    qsizetype copied = 0;
    const auto matches = [&](qsizetype length) {
        return at + length <= copy.size()
            && copy.sliced(at, length) == QStringView(line.text).sliced(copied, length);
    };
    for (const Marker &marker : line.markers) {
        const qsizetype shown = marker.position - copied;
        // Each shown piece must equal the source at its place, and the run must begin exactly
        // where that piece ends.
        whole = whole && marker.run.source == source && matches(shown)
            && marker.run.from == at + shown;
        if (!whole)
            break;
        at = marker.run.from + marker.run.length;
        copied = marker.position + 1;
    }
    if (whole && matches(line.text.size() - copied))
        return {source, lineFrom};
    return {std::make_shared<const QString>(line.expanded(0, line.text.size())), 0};
}

// Replaces the line's shown part by one that starts at the pressed run's start or, with fromEnd,
// stops at its end. Returns where the cursor belongs: at that start or that end. A position
// without a marker comes back unchanged.
int CollapsedLines::open(int position, bool fromEnd)
{
    const QTextBlock block = m_document.findBlock(position);
    const int lineStart = block.position();
    const int lineEnd = lineStart + block.length() - 1;
    const Shown line = read(m_document, lineStart, lineEnd);
    const qsizetype at = position - lineStart;
    const std::optional<CollapsedRun> run = line.runAt(at);
    if (!run)
        return position;
    const auto [source, lineFrom] = wholeLine(line);
    const QStringView whole = QStringView(*source).sliced(
        lineFrom, line.text.size() + extraBefore(line.markers, line.text.size()));
    // From here on, positions count within the whole line and not within the document.
    const qsizetype runStart = at + extraBefore(line.markers, at);
    qsizetype shownFrom
        = fromEnd ? std::max(runStart + run->length - shownLength, qsizetype(0)) : runStart;
    // A start in the middle of a surrogate pair moves back by one, so the pair is shown whole.
    if (shownFrom > 0 && whole[shownFrom].isLowSurrogate())
        --shownFrom;
    const qsizetype shownTo
        = wholeEnd(whole, std::min(shownFrom + shownLength, qsizetype(whole.size())));

    QTextCursor cursor(&m_document);
    cursor.setPosition(lineStart);
    cursor.setPosition(lineEnd, QTextCursor::KeepAnchor);
    // With no step to undo yet, the document keeps no step of this either.
    const bool history = m_document.isUndoAvailable();
    if (!history)
        m_document.setUndoRedoEnabled(false);
    // The first insertion replaces the selected line, and the block joins all of them into one
    // change, so no half-built line is reported.
    cursor.beginEditBlock();
    // The line is now at most a marker, the shown part and a marker: with 300 to 500 of 800
    // characters shown, the first hides 300 and the second 300. At either end of the line that
    // side's marker is left out.
    if (shownFrom > 0)
        cursor.insertText(QString(markerCharacter), markerFormat({source, lineFrom, shownFrom}));
    cursor.insertText(whole.sliced(shownFrom, shownTo - shownFrom).toString(), QTextCharFormat());
    if (shownTo < whole.size())
        cursor.insertText(QString(markerCharacter),
            markerFormat({source, lineFrom + shownTo, whole.size() - shownTo}));
    cursor.endEditBlock();
    if (!history)
        m_document.setUndoRedoEnabled(true);
    const int shownStart = lineStart + (shownFrom > 0 ? 1 : 0);
    return fromEnd ? shownStart + int(shownTo - shownFrom) : shownStart;
}
