#include "App/History/RunThumb.h"

#include "App/Theme/Accent.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Library/Run.h"
#include "WexaCore/Support/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace RunThumb {

namespace {

constexpr qreal inset = 4;

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A symbol `side` points square with its top-left corner at `at`.
void symbol(
    QPainter &painter, const QString &name, const QPointF &at, qreal side, const QColor &colour)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = SymbolPixmap::tinted(name, int(side), colour, ratio);
    if (!pixmap.isNull())
        painter.drawPixmap(QRectF(at, QSizeF(side, side)), pixmap, QRectF(pixmap.rect()));
}

QFont markFont()
{
    QFont font = Theme::Fonts::xs();
    font.setWeight(QFont::DemiBold);
    return font;
}

// The export mark's arrow and the padding around it, without the formats' names.
qreal arrowWidth(const QFontMetricsF &metrics)
{
    return 4 + (metrics.height() - 2) + 4;
}

void exportMark(QPainter &painter, const QRectF &square, const Marks &marks)
{
    const QFont font = markFont();
    const QFontMetricsF metrics(font);
    const qreal glyph = metrics.height() - 2;
    const QRectF capsule = exportMarkRect(square, marks);
    if (capsule.isEmpty())
        return;
    const qreal height = capsule.height();
    const QColor accent = Theme::accent();
    const QColor fg = Accent::fg(accent);
    painter.fillPath(rounded(capsule, height / 2), accent);
    symbol(painter, QStringLiteral("arrow.up"),
        QPointF(capsule.left() + 4, capsule.top() + (height - glyph) / 2), glyph, fg);
    if (capsule.width() > arrowWidth(metrics)) {
        painter.setFont(font);
        painter.setPen(fg);
        painter.drawText(capsule.adjusted(4 + glyph + 2, 0, -4, 0),
            Qt::AlignVCenter | Qt::AlignLeft, marks.formats);
    }
}

void countMark(QPainter &painter, const QRectF &square, const Marks &marks)
{
    const QRectF capsule = countRect(square, marks);
    const qreal height = capsule.height();
    QPainterPath shape;
    shape.addRoundedRect(capsule, height / 2, height / 2);
    painter.fillPath(shape, QColor(Theme::Colors::surface));
    painter.strokePath(shape, QPen(QColor(Theme::Colors::border), 1));
    painter.setFont(markFont());
    painter.setPen(QColor(Theme::Colors::textMuted));
    painter.drawText(capsule, Qt::AlignCenter, NumberText::format(double(marks.count)));
}

} // namespace

QRectF exportMarkRect(const QRectF &square, const Marks &marks)
{
    const QFontMetricsF metrics(markFont());
    const qreal glyph = metrics.height() - 2;
    const QRectF count = countRect(square, marks);
    const qreal room = square.right() - inset
        - (count.isEmpty() ? square.left() + inset : count.right() + inset);
    qreal width = 4 + glyph + 2 + metrics.horizontalAdvance(marks.formats) + 4;
    if (width > room)
        width = arrowWidth(metrics);
    if (width > room)
        return {};
    const qreal height = metrics.height() + 2;
    return QRectF(square.right() - inset - width, square.bottom() - inset - height, width, height);
}

QRectF countRect(const QRectF &square, const Marks &marks)
{
    if (marks.count <= 0)
        return {};
    const QFontMetricsF metrics(markFont());
    const qreal height = metrics.height() + 2;
    const qreal width
        = std::max(height, metrics.horizontalAdvance(NumberText::format(double(marks.count))) + 8);
    return QRectF(square.left() + inset, square.bottom() - inset - height, width, height);
}

QString exportHelp(const QString &formats)
{
    return QStringLiteral("Exported as ") + formats;
}

QString formats(const Run &run)
{
    QStringList seen;
    for (const ExportRecord &record : run.exports) {
        const QString upper = record.format.toUpper();
        if (!seen.contains(upper))
            seen.append(upper);
    }
    return seen.join(QChar(0x00B7));
}

Marks marks(const Run &run, bool badges)
{
    if (!badges)
        return {};
    return {run.pinned, run.preview, run.imported, formats(run)};
}

void paint(QPainter &painter, const QRectF &square, const std::optional<QImage> &image,
    const Marks &marks, bool selected, bool hover)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath frame = rounded(square.adjusted(0.5, 0.5, -0.5, -0.5), corner);
    painter.fillPath(frame, QColor(Theme::Colors::bg));
    if (image && !image->isNull()) {
        const QRectF room = square.adjusted(inset, inset, -inset, -inset);
        QSizeF fitted = QSizeF(image->size()).scaled(room.size(), Qt::KeepAspectRatio);
        const QRectF target(
            room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, *image);
    } else if (image) {
        const qreal side = 16;
        symbol(painter, QStringLiteral("cube"), square.center() - QPointF(side / 2, side / 2), side,
            Theme::Colors::textSubtle);
    }
    if (selected)
        painter.strokePath(
            rounded(square.adjusted(1, 1, -1, -1), corner), QPen(Theme::accent(), 2));
    else
        painter.strokePath(frame,
            QPen(hover ? QColor(Theme::Colors::border) : QColor(Theme::Colors::borderSubtle), 1));

    const qreal small = QFontMetricsF(Theme::Fonts::xs()).height();
    if (marks.count > 0)
        countMark(painter, square, marks);
    if (!marks.formats.isEmpty())
        exportMark(painter, square, marks);
    if (marks.preview || marks.imported)
        symbol(painter,
            marks.imported ? QStringLiteral("slider.horizontal.3") : QStringLiteral("bolt.fill"),
            square.topLeft() + QPointF(inset, inset), small, Theme::accent());
    if (marks.pinned) {
        const qreal side = QFontMetricsF(Theme::Fonts::sm()).height();
        symbol(painter, QStringLiteral("pin.fill"),
            QPointF(square.right() - inset - side, square.top() + inset), side,
            Theme::Colors::text);
    }
    painter.restore();
}

} // namespace RunThumb
