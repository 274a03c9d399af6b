#pragma once

#include "WexaCore/Scripts/ScadFolds.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class ScriptTextView;

// The folds of the text view's brace blocks: the regions of its text, the ones folded, and the
// lines they hide in its document.
//
// A folded block hides the lines between its opening and its closing line; both of those stay
// visible. When the caret is on a hidden line, the blocks that hide it open; a fold made while
// the caret is inside it first parks the caret at the end of the opening line. Folds are kept by
// key, so a block stays folded while the text around it changes and opens again when an edit
// changes its opening line. The regions of a text set from outside are found at once when it is
// short (ScriptTextView::foldsAtOnceLimit) or folds are kept; those of a long one without, and of
// an edit, off the main thread, and until they are back the hidden lines move with the text and
// fold changes wait for them. Main thread only.
class TextFolds : public QObject
{
    Q_OBJECT

public:
    // `typing`: whether a burst of typing goes on, so a scan of a text typed past waits for the
    // pause that follows it.
    TextFolds(ScriptTextView &view, std::function<bool()> typing);

    const QList<ScadFolds::Region> &regions() const { return m_regions; }
    const QSet<QString> &folded() const { return m_folded; }
    // Opening lines of every region, and of the folded ones; kept as the folds change, since the
    // ruler reads them on every paint.
    const QSet<int> &foldableLines() const { return m_foldableLines; }
    const QSet<int> &foldedLines() const { return m_foldedLines; }

    // Folds or unfolds the block that opens on the 1-based line; nothing for other lines.
    void toggle(int line);
    void setEverything(bool folded);
    // The view's text was set from outside.
    void textReplaced(const QString &text);
    // The user edited the text: its regions are found again at the next rescan().
    void textEdited() { ++m_scan; }
    // After a pause in typing: finds the regions of the text when they are out of date.
    void rescan();
    // Opens every fold that hides the line (1-based).
    void unfoldAround(int line);
    void unfoldAtCaret();

Q_SIGNALS:
    // The ruler's chevrons or line numbers changed.
    void rulerChanged();

private:
    // Finds the folds of the edited text off the main thread until they match the latest text.
    QCoro::Task<> scan();
    void adopt(QList<ScadFolds::Region> regions);
    void apply();

    ScriptTextView &m_view;
    std::function<bool()> m_typing;
    QList<ScadFolds::Region> m_regions;
    QSet<QString> m_folded;
    QSet<int> m_foldableLines;
    QSet<int> m_foldedLines;
    // The last fold scan asked for, and the one whose regions are held.
    int m_scan = 0;
    int m_regionsScan = 0;
    bool m_scanning = false;
    // Whether applying the folds hid any line.
    bool m_anyHidden = false;
};
