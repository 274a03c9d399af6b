/*
 * Paints the strip beside the script text row by row and turns clicks near its left edge into
 * folds. Each paint asks the text view afresh for its visible rows, marked line, issues and folds,
 * so the only state kept between paints is a cache of laid-out numbers. A click goes the other
 * way: its height is mapped to a line through the view, which then does the folding.
 */
#include "App/Editor/LineRuler.h"

#include "App/Editor/ScriptTextView.h"
#include "App/Editor/SourceFont.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/NumberText.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

LineRuler::LineRuler(ScriptTextView &view)
    : QWidget(&view)
    , m_view(&view)
{
    // A child widget with no cursor of its own shows its parent's, so the arrow is set here
    // explicitly.
    setCursor(Qt::ArrowCursor);
}

int LineRuler::preferredWidth() const
{
    const int lines = m_view ? m_view->blockCount() : 1;
    // Measured in the marked font, so the last line's number also fits when it is the marked one.
    const qreal digits = QFontMetricsF(SourceFont::gutterMarked())
                             .horizontalAdvance(NumberText::format(double(std::max(lines, 1))));
    // Rounded up so that no digit is cut: digits 21.5 wide give 20 + 21.5 + 8 = 49.5, hence 50,
    // while digits 12 wide give 40 and the minimum of 44 wins.
    return std::max(minimumWidth, int(std::ceil(chevronZone + digits + numberMargin)));
}

void LineRuler::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, QColor(Theme::Colors::bg));
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), QColor(Theme::Colors::borderSubtle));
    if (!m_view)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<int> marked = m_view->line();
    const QHash<int, ScadFinding::Severity> &issues = m_view->issues();
    const QSet<int> &foldable = m_view->foldableLines();
    const QSet<int> &folded = m_view->foldedLines();
    // The ruler stands level with the viewport, so both share their heights.
    for (const ScriptTextView::VisibleLine &visible : m_view->visibleLines()) {
        const qreal y = visible.top;
        // Rows outside the area to repaint are skipped before any number is looked up or laid out.
        if (y > area.bottom() || y + visible.height < area.top())
            continue;
        const bool isMarked = marked == visible.line;
        if (const auto issue = issues.constFind(visible.line); issue != issues.cend()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                QColor(*issue == ScadFinding::Severity::warning ? Theme::Colors::warningText
                                                                : Theme::Colors::dangerText));
            painter.drawEllipse(QRectF(4, y + 4, 6, 6));
        }
        // The reference points into the cache, where a later call may clear or move entries, so it
        // is used up within this row.
        const QStaticText &label = number(visible.line, isMarked);
        painter.setFont(isMarked ? SourceFont::gutterMarked() : SourceFont::gutter());
        painter.setPen(QColor(isMarked ? Theme::Colors::dangerText : Theme::Colors::textSubtle));
        // Numbers share the text line's baseline, so they sit level with the code; a static
        // text is placed by its top.
        const qreal top = y + visible.baseline - QFontMetricsF(painter.font()).ascent();
        painter.drawStaticText(QPointF(width() - label.size().width() - numberMargin, top), label);
        if (foldable.contains(visible.line))
            drawChevron(painter, y + visible.height / 2, !folded.contains(visible.line));
    }
}

const QStaticText &LineRuler::number(int line, bool marked) const
{
    // Keyed by line and weight; bounded, so scrolling through a long script keeps it small.
    const qint64 key = qint64(line) * 2 + (marked ? 1 : 0);
    if (const auto known = m_numbers.constFind(key); known != m_numbers.cend())
        return *known;
    if (m_numbers.size() >= numbersKept)
        m_numbers.clear();
    QStaticText label(NumberText::format(line));
    label.setTextFormat(Qt::PlainText);
    // Prepared with the font the painter will use, so the label's width is right for aligning it
    // and drawing need not lay it out again.
    label.prepare(QTransform(), marked ? SourceFont::gutterMarked() : SourceFont::gutter());
    return *m_numbers.insert(key, label);
}

void LineRuler::drawChevron(QPainter &painter, qreal y, bool open) const
{
    QPainterPath path;
    // Open points down, folded points right; both are centred on y and stay within the clickable
    // zone.
    if (open) {
        path.moveTo(8, y - 1.5);
        path.lineTo(14, y - 1.5);
        path.lineTo(11, y + 1.5);
    } else {
        path.moveTo(8, y - 3);
        path.lineTo(8, y + 3);
        path.lineTo(11, y);
    }
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Theme::Colors::textMuted));
    painter.drawPath(path);
}

void LineRuler::mousePressEvent(QMouseEvent *event)
{
    if (m_view && event->position().x() < chevronZone) {
        if (const std::optional<int> line = m_view->lineAt(event->position().y());
            line && m_view->foldableLines().contains(*line)) {
            m_view->toggleFold(*line);
            event->accept();
            return;
        }
    }
    // Clicks elsewhere, or beside a line that cannot fold, get the default handling, which leaves
    // them to the parent.
    QWidget::mousePressEvent(event);
}
