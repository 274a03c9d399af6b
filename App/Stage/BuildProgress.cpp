/*
 * Paints the build card by hand, with no child widgets. A half-second timer and the running sweep
 * animation both just ask for a repaint; paintEvent then reads the clock and the sweep's current
 * value afresh. sizeHint and paintEvent measure the row separately with the same fonts and gaps,
 * so a change to the layout in one must be made in the other.
 */
#include "App/Stage/BuildProgress.h"

#include "App/Stage/StagePanel.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int gap = 8;
constexpr QMargins padding {12, 8, 12, 8};
constexpr int trackHeight = 3;
// One pass of the sweep, right or back.
constexpr int passMs = 1100;

QFont medium(QFont font)
{
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

BuildProgress::BuildProgress(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("buildProgress"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Building"));
    m_since.start();
    m_tick.setInterval(500);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_tick.start();
    // Two passes, there and back, as one linear loop; the easing is applied per pass.
    m_sweep.setStartValue(0.0);
    m_sweep.setEndValue(2.0);
    m_sweep.setDuration(2 * passMs);
    // -1 repeats without end, so the sweep runs for as long as the widget lives.
    m_sweep.setLoopCount(-1);
    connect(&m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_sweep.start();
}

// The division drops the fraction: 12999 ms reads "12 s", and -5 ms is raised to 0 and reads "0
// s".
QString BuildProgress::elapsedText(qint64 milliseconds)
{
    return QString::number(std::max<qint64>(milliseconds, 0) / 1000) + QStringLiteral(" s");
}

// On the 180 wide track 30 % is 54, so the minimum of 72 applies. At phase 1 the segment starts at
// 126 and ends at 198, past the track; the clip in paintEvent cuts off that end.
QRectF BuildProgress::segment(qreal track, qreal phase)
{
    const qreal width = std::max(track * 0.3, 72.0);
    return {track * 0.7 * phase, 0, width, trackHeight};
}

// The animation's value runs from 0 to 2, and its second half is folded back: 1.75 becomes 0.25,
// which the easing turns into about 0.15. Easing each pass by itself slows the segment at both
// ends of the track.
qreal BuildProgress::phase() const
{
    const qreal loop = m_sweep.currentValue().toReal();
    const qreal pass = loop <= 1 ? loop : 2 - loop;
    return QEasingCurve(QEasingCurve::InOutSine).valueForProgress(pass);
}

QSize BuildProgress::sizeHint() const
{
    const QFontMetrics symbol(Theme::Fonts::xs());
    const QFontMetrics label(medium(Theme::Fonts::sm()));
    const QFontMetrics clock(Theme::Fonts::mono());
    // The clock's room is that of four digits, so the card does not grow every ten seconds.
    const int row = symbol.height() + gap + label.horizontalAdvance(QStringLiteral("Building"))
        + gap + clock.horizontalAdvance(QStringLiteral("0000 s"));
    const int height = std::max({symbol.height(), label.height(), clock.height()});
    // The symbol is drawn as a square, so its font height also stands for its width in the row.
    // The wider of row and track sets the card's width.
    return {std::max(row, trackWidth) + padding.left() + padding.right(),
        height + gap + trackHeight + padding.top() + padding.bottom()};
}

void BuildProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    StagePanel::paintShape(painter, rect(), 8, Theme::Colors::surface, Theme::Colors::borderSubtle);
    const QColor accent = Theme::accent();
    const QRect inner = rect().marginsRemoved(padding);
    const QFont labelFont = medium(Theme::Fonts::sm());
    const QFontMetrics symbol(Theme::Fonts::xs());
    const QFontMetrics label(labelFont);
    const QFontMetrics clock(Theme::Fonts::mono());
    const int rowHeight = std::max({symbol.height(), label.height(), clock.height()});
    int x = inner.left();
    const int side = symbol.height();
    painter.drawPixmap(QRect(x, inner.top() + (rowHeight - side) / 2, side, side),
        SymbolPixmap::tinted(QStringLiteral("hammer.fill"), side, accent, devicePixelRatioF()));
    x += side + gap;
    painter.setFont(labelFont);
    painter.setPen(QColor(Theme::Colors::text));
    const QString building = QStringLiteral("Building");
    painter.drawText(QRect(x, inner.top(), label.horizontalAdvance(building), rowHeight),
        Qt::AlignVCenter | Qt::AlignLeft, building);
    x += label.horizontalAdvance(building) + gap;
    painter.setFont(Theme::Fonts::mono());
    painter.setPen(QColor(Theme::Colors::textMuted));
    // QRect::right() is the last column inside the rectangle, so the remaining width needs the 1
    // added.
    painter.drawText(QRect(x, inner.top(), inner.right() - x + 1, rowHeight),
        Qt::AlignVCenter | Qt::AlignLeft, shownElapsed());

    const QRectF track(inner.left(), inner.top() + rowHeight + gap, trackWidth, trackHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    painter.fillPath(capsule, QColor(Theme::Colors::borderSubtle));
    // Set only after the track is filled; from here on the segment is confined to the track's
    // rounded shape.
    painter.setClipPath(capsule);
    QPainterPath moving;
    moving.addRoundedRect(segment(trackWidth, phase()).translated(track.topLeft()),
        trackHeight / 2.0, trackHeight / 2.0);
    painter.fillPath(moving, accent);
}
