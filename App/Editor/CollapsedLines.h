#pragma once

#include "App/Editor/CollapsedRun.h"

#include "WexaCore/Scripts/TextSplice.h"

#include <QString>
#include <QStringView>
#include <QTextFormat>

#include <functional>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QPointF;
class QTextBlock;
class QTextCursor;
class QTextDocument;

// The lines of the text view too long to lay out. The plain layout lays out and shapes a whole
// line each time it changes or the caret crosses it, and a vector of numbers can fill a line with
// millions of characters: a second for every key. Such a line shows at most shownLength of its
// characters at a time; in the document one marker character (an inline object that SourceLayout
// draws) stands for each run of the line's characters out of view, and opening a marker shows
// the part of the line beside it in place of the part shown.
//
// The text stays whole: this keeps the markers' places as the document changes, turns each change
// of the document into the change of the text it made (a marker removed or put back is its whole
// run), and reads the text of any range of the document. Lines keep their numbers, since a marker
// lies inside its line. Main thread only.
class CollapsedLines
{
public:
    // A line longer than this shows a part of itself at a time; shorter ones are laid out whole,
    // which for the longest takes a key some ten milliseconds.
    static constexpr qsizetype longLine = 20000;
    // The characters of such a line shown at a time: wider than a view, and few enough that a
    // key typed among them costs little more than one in a short line.
    static constexpr qsizetype shownLength = 500;
    // The object type of a marker's character format, and the property holding its run.
    static constexpr int markerType = QTextFormat::UserObject + 1;
    static constexpr int runProperty = QTextFormat::UserProperty + 1;

    // A marker, at `position`: of the document, or of the characters that hold it.
    struct Marker
    {
        int position = 0;
        CollapsedRun run;
    };
    // Characters of the document's form, markers among them by their places in `text`.
    struct Shown
    {
        QString text;
        std::vector<Marker> markers;

        std::optional<CollapsedRun> runAt(qsizetype at) const;
        // The text of [from, to) of these, each run in its marker's place.
        QString expanded(qsizetype from, qsizetype to) const;
    };
    // Reads the text as it stood before the change being followed: `length` characters from
    // `from` on.
    using TextBefore = std::function<QString(qsizetype from, qsizetype length)>;

    explicit CollapsedLines(QTextDocument &document);

    // The run a character format stands for, when it is a marker's.
    static std::optional<CollapsedRun> runOf(const QTextFormat &format);
    static QTextCharFormat markerFormat(const CollapsedRun &run);
    // The document's characters from `from` to `to`, line breaks as "\n".
    static Shown read(const QTextDocument &document, int from, int to);

    // The document's form of `text`: each long line shown from its start.
    static Shown shownForm(const QString &text);
    // Makes the markers of the document's form it was just given (setPlainText() of
    // shownForm()) markers in it, leaving no step to undo.
    void adopt(const Shown &shown);
    // Inserts `text` at the cursor as one step to undo, its long lines shown from their starts.
    void insert(QTextCursor &cursor, const QString &text) const;

    // Follows one change of the document: `removed` characters at `position` replaced by `added`
    // others. Gives the change it made to the text, `size` characters long before it; none when
    // the text stayed as it was (new colours alone, another part of a line shown).
    std::optional<TextSplice> follow(
        int position, int removed, int added, const TextBefore &before, qsizetype size);
    // The text of the document's characters from `from` to `to`, each marker's run in its place.
    QString text(int from, int to) const;
    bool isMarker(int position) const;
    // Whether the marker at the position stands for characters before the part shown: more of
    // its line follows it.
    static bool standsBefore(const QTextDocument &document, int position);
    // The marker drawn at a point of the viewport of the view of the document, by its place in
    // the document.
    std::optional<int> markerAt(const QPlainTextEdit &view, const QPointF &point) const;
    // Whether any marker lies from `from` to `to`.
    bool anyIn(int from, int to) const;

    // Shows shownLength characters of the marker's run, from its start or up to its end, in
    // place of the part of its line shown. The text does not change; once there are steps to
    // undo this is one of them, which shows the part shown before again (the document joins
    // steps only to steps of several edits), and before that it is none. Gives where those
    // characters begin in the document, or end when `fromEnd`.
    int open(int position, bool fromEnd);

private:
    qsizetype textPosition(int position) const;
    // A copy holding the line whose characters these are, and where the line begins in it: the
    // one its runs are slices of when the characters shown between them are still that copy's.
    static std::pair<std::shared_ptr<const QString>, qsizetype> wholeLine(const Shown &line);

    QTextDocument &m_document;
    // By position, kept as every change of the document moves them.
    std::vector<Marker> m_markers;
};
