#include "App/Editor/TextFolds.h"

#include "App/Editor/ScriptTextView.h"

#include "WexaCore/Support/BackgroundWork.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>
#include <vector>

namespace {

// Not a coroutine: GCC 12 can destroy a coroutine's local twice when a lambda inside it copies
// the local, so the work is handed to the pool from a plain function.
// The regions of the text, or none when they are those already held: most edits keep every
// block, and thousands of regions are freed on the pool rather than between two keystrokes.
QCoro::Task<std::optional<QList<ScadFolds::Region>>> foldRegions(
    const QString &text, const QList<ScadFolds::Region> &held)
{
    return BackgroundWork::run([text, held]() -> std::optional<QList<ScadFolds::Region>> {
        QList<ScadFolds::Region> regions = ScadFolds::regions(text);
        if (regions == held)
            return std::nullopt;
        return regions;
    });
}

} // namespace

TextFolds::TextFolds(ScriptTextView &view, std::function<bool()> typing)
    : QObject(&view)
    , m_view(view)
    , m_typing(std::move(typing))
{ }

void TextFolds::textReplaced(const QString &text)
{
    ++m_scan;
    if (m_folded.isEmpty() && text.size() > ScriptTextView::foldsAtOnceLimit) {
        // No fold to keep: the chevrons of a long text follow from the scan, so that opening it
        // takes no longer than showing it.
        m_regions.clear();
        apply();
        if (!m_scanning)
            scan();
    } else {
        adopt(ScadFolds::regions(text));
    }
}

void TextFolds::rescan()
{
    if (!m_scanning && m_regionsScan != m_scan)
        scan();
}

void TextFolds::toggle(int line)
{
    const auto region = std::find_if(m_regions.cbegin(), m_regions.cend(),
        [line](const ScadFolds::Region &r) { return r.openLine == line; });
    if (region == m_regions.cend())
        return;
    if (!m_folded.remove(region->key))
        m_folded.insert(region->key);
    apply();
}

void TextFolds::setEverything(bool folded)
{
    m_folded.clear();
    if (folded) {
        for (const ScadFolds::Region &region : m_regions)
            m_folded.insert(region.key);
    }
    apply();
}

QCoro::Task<> TextFolds::scan()
{
    // One scan at a time: a burst of typing is scanned again, with its latest text, once the scan
    // that was running is back.
    m_scanning = true;
    const QPointer<TextFolds> self(this);
    while (m_regionsScan != m_scan) {
        const int scan = m_scan;
        auto scanning = foldRegions(m_view.text(), m_regions);
        std::optional<QList<ScadFolds::Region>> regions = co_await std::move(scanning);
        if (!self)
            co_return;
        if (scan != m_scan) {
            // While typing goes on, the next pause scans its text: a scan shares the text it
            // reads, and a key pressed during one copies the whole text to change it.
            if (m_typing())
                break;
            continue;
        }
        if (regions) {
            adopt(std::move(*regions));
        } else {
            // The chevrons stand; only folds changed while the scan ran are still to apply.
            m_regionsScan = m_scan;
            if (!m_folded.isEmpty() || m_anyHidden)
                apply();
        }
        unfoldAtCaret();
    }
    m_scanning = false;
}

void TextFolds::adopt(QList<ScadFolds::Region> regions)
{
    m_regions = std::move(regions);
    m_regionsScan = m_scan;
    // Folds whose opening line was edited away open again.
    QSet<QString> kept;
    for (const ScadFolds::Region &region : m_regions) {
        if (m_folded.contains(region.key))
            kept.insert(region.key);
    }
    m_folded = std::move(kept);
    apply();
}

void TextFolds::apply()
{
    // Every change of the regions or of the folded keys comes through here. The ruler is drawn
    // again only when its chevrons or numbers change: most edits keep every block where it was.
    QSet<int> foldable;
    QSet<int> foldedLines;
    for (const ScadFolds::Region &region : std::as_const(m_regions)) {
        foldable.insert(region.openLine);
        if (m_folded.contains(region.key))
            foldedLines.insert(region.openLine);
    }
    if (foldable != m_foldableLines || foldedLines != m_foldedLines)
        Q_EMIT rulerChanged();
    m_foldableLines = std::move(foldable);
    m_foldedLines = std::move(foldedLines);
    // Regions by the line numbers of an older text would hide the wrong lines; the folded keys
    // are applied when the scan of the new text is back.
    if (m_regionsScan != m_scan)
        return;
    if (m_folded.isEmpty() && !m_anyHidden)
        return;
    QTextDocument *doc = m_view.document();
    const int count = doc->blockCount();
    // depth[n] > 0: 0-based block n lies strictly inside a folded region.
    std::vector<int> depth(size_t(count) + 1, 0);
    for (const ScadFolds::Region &region : m_regions) {
        if (!m_folded.contains(region.key))
            continue;
        const int first = std::clamp(region.openLine, 0, count);
        const int end = std::clamp(region.closeLine - 1, 0, count);
        if (first >= end)
            continue;
        ++depth[size_t(first)];
        --depth[size_t(end)];
    }
    // A fold made with the caret on a line it hides parks the caret at the end of the nearest
    // line above that stays visible: the opening line of the outermost such fold.
    const int caretBlock = m_view.textCursor().blockNumber();
    int park = -1;
    int firstChanged = -1;
    int lastChanged = -1;
    int inside = 0;
    int lastVisible = 0;
    bool anyHidden = false;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        const int n = block.blockNumber();
        inside += depth[size_t(n)];
        const bool visible = inside <= 0;
        anyHidden = anyHidden || !visible;
        if (visible)
            lastVisible = n;
        else if (n == caretBlock)
            park = lastVisible;
        if (block.isVisible() != visible) {
            block.setVisible(visible);
            block.setLineCount(visible ? std::max(block.layout()->lineCount(), 1) : 0);
            if (firstChanged < 0)
                firstChanged = block.position();
            lastChanged = block.position() + block.length();
        }
    }
    m_anyHidden = anyHidden;
    if (park >= 0) {
        QTextCursor cursor(doc->findBlockByNumber(park));
        cursor.movePosition(QTextCursor::EndOfBlock);
        const QSignalBlocker blocker(&m_view);
        m_view.setTextCursor(cursor);
    }
    if (firstChanged >= 0) {
        // The numbers jump over other lines now.
        doc->markContentsDirty(firstChanged, lastChanged - firstChanged);
        m_view.viewport()->update();
        Q_EMIT rulerChanged();
    }
}

void TextFolds::unfoldAround(int line)
{
    qsizetype opened = 0;
    for (const ScadFolds::Region &region : m_regions) {
        if (region.openLine < line && line < region.closeLine)
            opened += m_folded.remove(region.key) ? 1 : 0;
    }
    if (opened > 0)
        apply();
}

void TextFolds::unfoldAtCaret()
{
    // While the folds of an edit are being found, the caret is looked at when they are back.
    if (m_regionsScan != m_scan || m_folded.isEmpty() || m_view.textCursor().block().isVisible())
        return;
    const int line = m_view.textCursor().blockNumber() + 1;
    unfoldAround(line);
}
