#include "App/Editor/SourceLayout.h"

#include "App/Editor/CollapsedLines.h"
#include "App/Editor/SourceFont.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Room on each side of a marker's words, and between a marker and the text beside it.
constexpr qreal padding = 6;
constexpr qreal gap = 2;
// A line this long keeps its shaped glyphs between layouts. The plain layout drops them once it
// has laid a line out, and placing the caret and drawing the line then shape it anew, each run of
// a colour on its own: for the part shown of a long line that was most of a key's time.
constexpr int keptShapesLength = 200;
static_assert(
    keptShapesLength < CollapsedLines::shownLength, "A long line's part keeps its shapes");

} // namespace

SourceLayout::SourceLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
    , m_blockCount(document->blockCount())
{
    registerHandler(CollapsedLines::markerType, this);
}

void SourceLayout::recolouredOutOfView(int from, int length)
{
    const QScopedValueRollback quiet(m_outOfView, true);
    document()->markContentsDirty(from, length);
}

void SourceLayout::announceSize()
{
    Q_EMIT documentSizeChanged(documentSize());
}

void SourceLayout::documentChanged(int from, int, int charsAdded)
{
    for (QTextBlock block = document()->findBlock(from);
         block.isValid() && block.position() <= from + charsAdded; block = block.next()) {
        if (block.length() > keptShapesLength)
            block.layout()->setCacheEnabled(true);
    }
    const int blockCount = document()->blockCount();
    const bool sameBlocks = blockCount == m_blockCount;
    m_blockCount = blockCount;
    if (m_outOfView) {
        for (QTextBlock block = document()->findBlock(from);
             block.isValid() && block.position() < from + charsAdded; block = block.next())
            block.clearLayout();
        return;
    }
    // A change inside one line whose colours were set while the document reported it: the
    // colours dropped the line's layout, and the plain layout would lay it out twice, once to
    // measure it as it was (now as it is) and once anew. Once is enough; the block keeps its count
    // of lines from before.
    const QTextBlock block = document()->findBlock(from);
    if (sameBlocks && block.isValid() && block.layout()->lineCount() == 0
        && from + charsAdded <= block.position() + block.length()) {
        const int linesBefore = block.lineCount();
        blockBoundingRect(block);
        if (block.lineCount() == linesBefore)
            Q_EMIT updateBlock(block);
        else
            Q_EMIT update();
        return;
    }
    // The plain layout lays out the blocks from `from` through from + removed + added: the
    // removed characters are gone from the text it looks at, so that end lies past the change
    // (and, once a block's colours have widened the change to the whole block, in the block
    // below). The blocks the change left are those from `from` through from + added.
    QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded);
}

QString SourceLayout::markerLabel(int position, const QTextFormat &format) const
{
    const std::optional<CollapsedRun> run = CollapsedLines::runOf(format);
    const QString count = NumberText::format(double(run ? run->length : 0));
    return CollapsedLines::standsBefore(*document(), position)
        ? count + QStringLiteral(" earlier characters")
        : count + QStringLiteral(" more characters");
}

QSizeF SourceLayout::intrinsicSize(QTextDocument *, int position, const QTextFormat &format)
{
    // The line is laid out again for each key typed in it, its markers with it: their words are
    // measured once.
    const QFont words = SourceFont::gutter();
    if (words != m_labelFont || m_labelWidths.size() > 256) {
        m_labelWidths.clear();
        m_labelFont = words;
    }
    const QString label = markerLabel(position, format);
    auto width = m_labelWidths.constFind(label);
    if (width == m_labelWidths.cend())
        width = m_labelWidths.insert(label, QFontMetricsF(words).horizontalAdvance(label));
    const QFontMetricsF line(document()->defaultFont());
    return {*width + 2 * (padding + gap), line.height()};
}

void SourceLayout::resizeInlineObject(
    QTextInlineObject item, int position, const QTextFormat &format)
{
    const QFontMetricsF line(document()->defaultFont());
    item.setWidth(intrinsicSize(document(), position, format).width());
    item.setAscent(line.ascent());
    item.setDescent(line.descent());
}

void SourceLayout::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *, int position, const QTextFormat &format)
{
    // The line draws every marker it holds, those scrolled out of sight too.
    if (painter->hasClipping() && !painter->clipBoundingRect().intersects(rect))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF tag = rect.adjusted(gap, 1, -gap, -1);
    painter->setPen(QPen(QColor(Theme::Colors::borderSubtle), 1));
    painter->setBrush(QColor(Theme::Colors::surfaceHover));
    painter->drawRoundedRect(tag, 4, 4);
    painter->setFont(SourceFont::gutter());
    painter->setPen(QColor(Theme::Colors::textMuted));
    painter->drawText(tag, Qt::AlignCenter, markerLabel(position, format));
    painter->restore();
}
