#include "App/Theme/ThemeStyle.h"

#include "App/Theme/Theme.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// How much of the highlight a button that is on takes over the button colour: enough to tell it
// from its neighbours at a glance in either appearance, little enough for the text colour to
// stay readable on it. Pressed, it takes more.
constexpr qreal onShare = 0.3;
constexpr qreal pressedShare = 0.45;

QColor mixed(const QColor &under, const QColor &over, qreal share)
{
    return QColor::fromRgbF(float(under.redF() * (1 - share) + over.redF() * share),
        float(under.greenF() * (1 - share) + over.greenF() * share),
        float(under.blueF() * (1 - share) + over.blueF() * share));
}

bool keyboardFocus(const QStyleOption &option)
{
    return (option.state & QStyle::State_HasFocus)
        && (option.state & QStyle::State_KeyboardFocusChange);
}

// The panel of a button that is on, on the outline Fusion gives every button.
void drawOnPanel(const QStyleOption &option, QPainter &painter)
{
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const qreal share = option.state & QStyle::State_Sunken ? pressedShare : onShare;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(highlight);
    painter.setBrush(mixed(option.palette.color(QPalette::Button), highlight, share));
    painter.drawRoundedRect(QRectF(option.rect.adjusted(0, 1, -1, 0)).translated(0.5, -0.5), 2, 2);
    painter.restore();
}

// Fusion's box again outlined in the strong border; the keyboard focus keeps Fusion's ring.
void outlineCheckBox(const QStyleOption &option, QPainter &painter)
{
    if (keyboardFocus(option))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        option.state & QStyle::State_Enabled ? Theme::Colors::borderStrong : Theme::Colors::border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(option.rect.adjusted(0, 0, -1, -1)).translated(0.5, 0.5));
    painter.restore();
}

} // namespace

ThemeStyle::ThemeStyle()
    : QProxyStyle(QStringLiteral("Fusion"))
{ }

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *painter, const QWidget *widget) const
{
    if (element == PE_PanelButtonCommand && (option->state & State_On)) {
        drawOnPanel(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorCheckBox)
        outlineCheckBox(*option, *painter);
}
