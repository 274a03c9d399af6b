#pragma once

#include "App/Editor/CollapsedRun.h"

#include <QObject>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTextBlock;
class QTextDocument;

// Colours a script with the core's scanner, one line at a time and lazily, so that neither an
// open nor an edit colours the whole document at once: the lines in view (with a margin) get
// their colours at once, the rest in short slices while the event loop is idle.
//
// A line's state carries what runs on past its end (a block comment, decided or not yet as an
// annotation, or a string continued by a backslash) into the next line, which is scanned as if
// that construct had opened just before it. The lines are coloured in text order, so each one is
// scanned with the state the line above really leaves; an edit re-colours its own lines, and
// where that changes what they leave open, the lines below in turn until the states agree again.
// A view far below the part coloured in order is coloured at once from the line above it alone,
// and again when the ordered colouring reaches it, so a jump to the end never waits for all the
// text above.
//
// A long line's runs out of view (see CollapsedLines) are scanned once for what each leaves open
// after each state, and the parts shown around them are coloured as the line's own text.
//
// Colours are read from the theme while colouring; rehighlight() after the appearance or the
// accent changes. Main thread only.
class ScadHighlighter : public QObject
{
    Q_OBJECT

public:
    // The 0-based numbers of the first and last line a view shows.
    using InView = std::function<std::pair<int, int>()>;

    // Lines coloured above and below the view, so a short scroll finds them done.
    static constexpr int margin = 60;
    // The longest a slice of idle colouring holds the main thread.
    static constexpr int sliceMs = 3;
    // A view that starts farther than this below the part coloured in order is coloured ahead.
    static constexpr int reach = 1500;
    // A line's spans that start this far in or farther keep the plain text colour: each colour
    // is a run its layout shapes on its own, and a line of a vector of numbers holds hundreds of
    // thousands of them, which took seconds to lay out.
    static constexpr qsizetype colouredLength = 10000;

    // Colours `document` for the view that `inView` describes; the document outlives this.
    ScadHighlighter(QTextDocument &document, InView inView, QObject *parent = nullptr);

    // Colours the lines in view that are not yet; call before the view paints.
    void colourInView();
    // Colours every line anew: those in view now, the rest in slices.
    void rehighlight();
    // Whether every line has its final colours.
    bool isDone() const;

private:
    struct Formats;

    void contentsChanged(int position, int removed, int added);
    // Colours in text order from the first line that needs it through the 0-based line `last`,
    // stopping early once `budgetMs` has passed (never when it is negative).
    void colourInOrder(int last, int budgetMs);
    // Colours the lines first..last that have no colours yet from the state above each alone.
    void colourAhead(int first, int last);
    // Colours one line scanned after `carry`; returns what it leaves open.
    int colourBlock(QTextBlock &block, int carry, const Formats &formats, bool &changed);
    // Colours the characters of a line from `from` to `to`, scanned after `carry`, into `ranges`,
    // where `coloured` ends; returns what they leave open at the line's end or, when not
    // `lineEnd`, before a run.
    static int colourPart(const QString &text, qsizetype from, qsizetype to, int carry,
        bool lineEnd, const Formats &formats, QList<QTextLayout::FormatRange> &ranges,
        qsizetype &coloured);
    // What a run leaves open after `carry`, at its line's end or before the line's next part.
    int runCarry(const CollapsedRun &run, int carry, bool lineEnd);
    // The lines whose colours a pass changed, which the view may have to draw again.
    struct Recoloured
    {
        int firstPosition = -1;
        int endPosition = -1;
        int firstLine = -1;
        int lastLine = -1;

        void add(const QTextBlock &block, int number);
    };
    void markRedrawn(const Recoloured &lines);
    void slice();
    void scheduleSlices();

    // What a run leaves after a state. It holds no run's text alive: a run dropped with the
    // document's history is no longer found.
    struct RunCarry
    {
        std::weak_ptr<const QString> source;
        qsizetype from = 0;
        qsizetype length = 0;
        int carry = 0;
        bool lineEnd = false;
        int left = 0;
    };
    static constexpr size_t runCarriesKept = 64;

    QTextDocument &m_document;
    InView m_inView;
    std::vector<RunCarry> m_runCarries;
    QTimer m_slices;
    // Every line above this 0-based number has its final colours.
    int m_next = 0;
    // One past the last 0-based line that may still want colouring in order (not coloured yet,
    // stale, or coloured ahead); 0 when none does. The lines from here on need no visit, so an
    // edit's colouring ends with the lines it reached instead of walking to the end of the text.
    int m_dirtyEnd = 0;
    // The document's line count when it last changed, to move m_dirtyEnd with the lines below
    // an edit.
    int m_lineCount = 1;
};
