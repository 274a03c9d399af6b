#include "App/Theme/SymbolPixmap.h"

#include "App/Theme/Symbols.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

namespace SymbolPixmap {

namespace {

// The colour most of the icon's coverage has: its body, as opposed to marks drawn on it. Colours
// are pooled in coarse steps, so the rounding at anti-aliased edges counts with its own colour.
QRgb bodyColour(const QImage &image)
{
    struct Pool
    {
        qint64 weight = 0;
        qint64 red = 0, green = 0, blue = 0;
    };
    QHash<QRgb, Pool> pools;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            Pool &pool = pools[qRgb(qRed(pixel) >> 4, qGreen(pixel) >> 4, qBlue(pixel) >> 4)];
            pool.weight += alpha;
            pool.red += qint64(qRed(pixel)) * alpha;
            pool.green += qint64(qGreen(pixel)) * alpha;
            pool.blue += qint64(qBlue(pixel)) * alpha;
        }
    }
    const Pool *body = nullptr;
    for (const Pool &pool : pools) {
        if (!body || pool.weight > body->weight)
            body = &pool;
    }
    if (!body)
        return qRgb(0, 0, 0);
    return qRgb(int(body->red / body->weight), int(body->green / body->weight),
        int(body->blue / body->weight));
}

// The shape to fill: the icon's coverage, less the white marks drawn on a coloured body (the
// "!" of a warning sign, the check on a badge), which become holes so the tinted symbol keeps
// them. A light icon of one colour, as the dark theme draws them, has no marks.
QImage shape(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb body = bodyColour(image);
    const int channels[] = {qRed(body), qGreen(body), qBlue(body)};
    const int darkest = int(std::min_element(std::begin(channels), std::end(channels)) - channels);
    const int floor = channels[darkest];
    if (floor >= 0xC0)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int values[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            // How far this pixel is from the body towards white, in the channel where the body
            // is darkest; the first quarter is the rounding of faint edge pixels, not a mark.
            const qreal towards = qreal(values[darkest] - floor) / (255 - floor);
            const qreal white = std::clamp((towards - 0.25) / 0.75, 0.0, 1.0);
            line[x] = qRgba(0, 0, 0, qRound(qAlpha(pixel) * (1 - white)));
        }
    }
    return image;
}

} // namespace

QPixmap tinted(const QString &symbol, int side, const QColor &colour, qreal devicePixelRatio)
{
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4")
                            .arg(symbol)
                            .arg(side)
                            .arg(colour.rgba())
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QPixmap drawn = Symbols::icon(symbol).pixmap(QSize(side, side), devicePixelRatio);
    if (drawn.isNull())
        return drawn;
    QImage filled = shape(drawn);
    QPainter painter(&filled);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(filled.rect(), colour);
    painter.end();
    pixmap = QPixmap::fromImage(filled);
    pixmap.setDevicePixelRatio(drawn.devicePixelRatio());
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace SymbolPixmap
