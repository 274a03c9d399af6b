#pragma once

#include "App/Editor/TextFolds.h"

#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Scripts/ScadFolds.h"
#include "WexaCore/Scripts/TextSplice.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class CollapsedLines;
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
// Folded blocks (see TextFolds) hide lines that stay part of the text (saved, searched, copied,
// undone); a click, a search or a key that puts the caret on a hidden line opens them.
//
// A line too long to lay out shows a part of itself at a time (see CollapsedLines), with a marker
// for each run of it out of view. A click on a marker shows the part of its run next to the part
// shown; a Backspace or Delete that would remove a marker shows the part of its run beside the
// caret instead. Its characters out of view stay part of the text too:
// edits, copies and undo reach them whole.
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

    // The folds of the text, which the ruler shows and toggles.
    TextFolds &folds() const { return *m_folds; }
    const QList<ScadFolds::Region> &regions() const { return m_folds->regions(); }
    const QSet<QString> &folded() const { return m_folds->folded(); }
    const QSet<int> &foldableLines() const { return m_folds->foldableLines(); }
    const QSet<int> &foldedLines() const { return m_folds->foldedLines(); }
    void toggleFold(int line) { m_folds->toggle(line); }
    void setFoldedEverything(bool folded) { m_folds->setEverything(folded); }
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
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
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

    // The characters of the text from `from` on, as the edits so far leave them.
    QString textSlice(qsizetype from, qsizetype length) const;
    // Applies the edit that waits to the text.
    void settleText() const;
    // Applies one change of the document to the text and queues what it changed.
    void followChange(int position, int removed, int added);
    // Shows the part of a long line the marker stands for, from the start of its run or up to
    // its end, and puts the caret there.
    void openMarker(int position, bool fromEnd);
    void textEdited();
    // What follows a pause in typing: the marks painted again and the folds of the new text.
    void refreshAfterEdit();
    void paintMarks();
    void applyTheme();
    void layoutRuler();
    // The 0-based first and last lines the viewport shows.
    std::pair<int, int> blocksInView() const;

    ScadHighlighter *m_highlighter = nullptr;
    LineRuler *m_ruler = nullptr;
    TextFolds *m_folds = nullptr;
    std::unique_ptr<CollapsedLines> m_collapsed;
    QTimer m_refreshTick;
    // The document's text as the last setText() and the edits since leave it, but for the edit
    // in m_unapplied: a run of keys at one place changes it once, when the text is next read,
    // rather than moving all that follows the caret on every key.
    mutable QString m_text;
    mutable std::optional<TextSplice> m_unapplied;
    // The text last set, while the document holds other line breaks than it has ("\r" turned
    // into "\n"): what setText() compares with, and what the first edit replaces as a whole.
    std::optional<QString> m_given;
    // The changes of the edit the document is reporting, sent up once it has ended.
    QList<Change> m_changes;
    std::optional<int> m_line;
    QList<ScadFinding> m_findings;
    QHash<int, ScadFinding::Severity> m_issues;
    // The horizontal scroll the ruler last followed; only the rows matter to it.
    int m_rulerAcross = 0;
    bool m_settingText = false;
    // The viewport's width when the plain editor last laid the text out for a new width.
    int m_layoutWidth = 0;
    bool m_applyingTheme = false;
};
