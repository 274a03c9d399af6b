#pragma once

#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Scripts/ScadFolds.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>

#include <optional>
#include <utility>

class LineRuler;
class ScadHighlighter;
class SourceFoldController;

// The editor of the open script's text: the editor font with four-space tabs, syntax colours,
// the failure line's background, dotted underlines under lines with problems, the line ruler on
// its left and folding of brace blocks. Lines never wrap.
//
// The window model's text is the truth: every edit is sent up at once as the characters it
// replaced (edited()), and setText() with the text already shown does nothing, so the round trip
// never disturbs the caret, the selection or the undo history. The view keeps the text as edits
// leave it and changes it in place, so a keystroke in a long script copies none of the rest.
//
// A folded block hides the lines between its opening and its closing line; both of those stay
// visible. The hidden lines stay part of the text (saved, searched, copied, undone). When the
// caret is on a hidden line, by a click, a search or a key, the blocks that hide it open; a fold
// made while the caret is inside it first parks the caret at the end of the opening line.
// Folds are kept by key, so a block stays folded while the text around it changes and opens
// again when an edit changes its opening line. A text set from outside shows its folds at once
// when it is short or folds are kept; the folds of a long one without, and of an edit, are found
// off the main thread, and until they are back the hidden lines move with the text and fold
// changes wait for them.
//
// Colours come lazily (see ScadHighlighter): the lines in view before each paint, the rest while
// the event loop is idle. Main thread only.
class ScriptTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    // After a burst of typing, the marks and underlines are brought up to date once.
    static constexpr int refreshDelayMs = 120;
    // The longest text from outside whose folds are found before setText() returns.
    static constexpr qsizetype foldsAtOnceLimit = 100000;

    struct VisibleLine
    {
        // 1-based.
        int line = 0;
        // In viewport coordinates.
        qreal top = 0;
        qreal height = 0;
        qreal baseline = 0;
    };

    explicit ScriptTextView(QWidget *parent = nullptr);
    ~ScriptTextView() override;

    // Replaces the text unless it is the one shown; does not send edited().
    void setText(const QString &text);
    const QString &text() const;
    // The 1-based line the last build failed on; scrolled into view when set.
    void setLine(std::optional<int> line);
    const std::optional<int> &line() const { return m_line; }
    void setFindings(const QList<ScadFinding> &findings);
    const QList<ScadFinding> &findings() const { return m_findings; }
    // Lines with problems: an error when any finding of the line is one.
    const QHash<int, ScadFinding::Severity> &issues() const { return m_issues; }
    // Read-only text can still be selected, copied and searched; the view gives up the focus.
    void setEditable(bool editable);
    // Installs fold all, unfold all and reveal into the controller.
    void connectFolds(SourceFoldController &folds);

    const QList<ScadFolds::Region> &regions() const { return m_regions; }
    const QSet<QString> &folded() const { return m_folded; }
    // Opening lines of every region, and of the folded ones; kept as the folds change, since the
    // ruler reads them on every paint.
    const QSet<int> &foldableLines() const { return m_foldableLines; }
    const QSet<int> &foldedLines() const { return m_foldedLines; }
    // Folds or unfolds the block that opens on the 1-based line; nothing for other lines.
    void toggleFold(int line);
    void setFoldedEverything(bool folded);
    // Scrolls the line to a third of the way down, opening the folds that hide it.
    void reveal(int line);
    // Re-indents the whole text as one undoable edit; nothing while read-only.
    void formatScript();

    // For the ruler: the lines shown in the viewport, and the line at a viewport height.
    QList<VisibleLine> visibleLines() const;
    std::optional<int> lineAt(qreal y) const;
    LineRuler &ruler() const { return *m_ruler; }

Q_SIGNALS:
    // An edit of the user's: the `removed` characters at `position` of the text before it became
    // `inserted`. Applied in order to text(), the edits of a keystroke give the text after it.
    void edited(int position, int removed, const QString &inserted);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // One change of the text, as edited() sends it.
    struct Change
    {
        int position = 0;
        int removed = 0;
        QString inserted;
    };

    QString documentText() const;
    // The characters of the text from `from` on, as the edits so far leave them.
    QString textSlice(qsizetype from, qsizetype length) const;
    // Applies the edit that waits to the text.
    void settleText() const;
    // Applies one change of the document to the text and queues what it changed.
    void followChange(int position, int removed, int added);
    void textEdited();
    // What follows a pause in typing: the marks painted again and the folds of the new text.
    void refreshAfterEdit();
    // Finds the folds of the edited text off the main thread until they match the latest text.
    QCoro::Task<> scanFolds();
    void adoptRegions(QList<ScadFolds::Region> regions);
    void applyFolds();
    // Opens every fold that hides the line (1-based).
    void unfoldAround(int line);
    void unfoldAtCaret();
    void paintMarks();
    void applyTheme();
    void layoutRuler();
    // The 0-based first and last lines the viewport shows.
    std::pair<int, int> blocksInView() const;

    ScadHighlighter *m_highlighter = nullptr;
    LineRuler *m_ruler = nullptr;
    QTimer m_refreshTick;
    // The document's text as the last setText() and the edits since leave it, but for the edit
    // in m_unapplied: a run of keys at one place changes it once, when the text is next read,
    // rather than moving all that follows the caret on every key.
    mutable QString m_text;
    mutable std::optional<Change> m_unapplied;
    // The text last set, while the document holds other line breaks than it has ("\r" turned
    // into "\n"): what setText() compares with, and what the first edit replaces as a whole.
    std::optional<QString> m_given;
    // The changes of the edit the document is reporting, sent up once it has ended.
    QList<Change> m_changes;
    std::optional<int> m_line;
    QList<ScadFinding> m_findings;
    QHash<int, ScadFinding::Severity> m_issues;
    QList<ScadFolds::Region> m_regions;
    QSet<QString> m_folded;
    QSet<int> m_foldableLines;
    QSet<int> m_foldedLines;
    // The last fold scan asked for, and the one whose regions are held.
    int m_foldScan = 0;
    int m_regionsScan = 0;
    bool m_scanning = false;
    // Whether applying the folds hid any line.
    bool m_anyHidden = false;
    // The horizontal scroll the ruler last followed; only the rows matter to it.
    int m_rulerAcross = 0;
    bool m_settingText = false;
    // The viewport's width when the plain editor last laid the text out for a new width.
    int m_layoutWidth = 0;
    bool m_applyingTheme = false;
};
