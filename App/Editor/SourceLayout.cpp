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

} // namespace

SourceLayout::SourceLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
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
    if (m_outOfView) {
        for (QTextBlock block = document()->findBlock(from);
             block.isValid() && block.position() < from + charsAdded; block = block.next())
            block.clearLayout();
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
    const QFontMetricsF words(SourceFont::gutter());
    const QFontMetricsF line(document()->defaultFont());
    return {words.horizontalAdvance(markerLabel(position, format)) + 2 * (padding + gap),
        line.height()};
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
