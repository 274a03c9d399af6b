#include "App/Inspector/PresetChip.h"

#include "App/Theme/Theme.h"

#include <QPainter>

#include <algorithm>

PresetChip::PresetChip(const QString &name, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(name);
    setFont(Theme::Fonts::sm());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PresetChip::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

QSize PresetChip::sizeHint() const
{
    // The bounding box can be a pixel wider than the advance; the name must not be elided.
    const QFontMetrics metrics = fontMetrics();
    const int advance
        = std::max(metrics.horizontalAdvance(text()), metrics.boundingRect(text()).width());
    return {advance + 2 * margin + 2, chipHeight};
}

PresetChip::Look PresetChip::activeLook()
{
    const QColor accent = Theme::accent();
    if (accent.rgb() == Theme::Colors::accent.resolved().rgb())
        return {Theme::Colors::accentSubtle.resolved(), Theme::Colors::accentBorder.resolved(),
            Theme::Colors::accentText.resolved()};
    // The theme's accent shades are made for its own accent; a colour the user chose gets
    // shades mixed from it over the surface, in the same proportions.
    const QColor surface = Theme::Colors::surface.resolved();
    const QColor text = Theme::Colors::text.resolved();
    const auto mix = [](const QColor &a, const QColor &b, qreal share) {
        return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share),
            a.greenF() * share + b.greenF() * (1 - share),
            a.blueF() * share + b.blueF() * (1 - share));
    };
    return {mix(accent, surface, 0.16), mix(accent, surface, 0.5), mix(accent, text, 0.7)};
}

void PresetChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const Look look = m_active
        ? activeLook()
        : Look {Theme::Colors::surface.resolved(), Theme::Colors::borderSubtle.resolved(),
            Theme::Colors::textMuted.resolved()};
    painter.setPen(QPen(look.outline, 1));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(look.text);
    painter.drawText(rect().adjusted(margin, 0, -margin, 0), Qt::AlignCenter,
        fontMetrics().elidedText(text(), Qt::ElideRight, width() - 2 * margin));
}
