#include "App/Window/StatusPill.h"

#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Window/LogView.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildsModel.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int padding = 6;
constexpr int spacing = 4;
constexpr int markSide = 16;

} // namespace

StatusPill::StatusPill(
    BuildsModel &builds, BatchModel &batches, const OpenSCADLocation &openscad, QWidget *parent)
    : QAbstractButton(parent)
    , m_builds(builds)
    , m_batches(batches)
    , m_openscad(openscad)
{
    setObjectName(QStringLiteral("statusPill"));
    // Like every toolbar button it takes no focus, so Space stays with the window's keys.
    setFocusPolicy(Qt::NoFocus);
    setFont(Theme::Fonts::sm());
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        QWidget::update();
    });
    connect(&m_builds, &BuildsModel::statusChanged, this, &StatusPill::update);
    connect(&m_builds, &BuildsModel::plateProgressChanged, this, &StatusPill::update);
    connect(&m_builds, &BuildsModel::currentRunChanged, this, &StatusPill::update);
    connect(&m_batches, &BatchModel::progressChanged, this, &StatusPill::update);
    connect(this, &QAbstractButton::clicked, this, &StatusPill::toggleLog);
    update();
}

void StatusPill::update()
{
    const std::optional<Run> &run = m_builds.currentRun();
    m_look = StatusLook::of(m_builds.status(), m_builds.plateProgress(),
        run ? std::optional<double>(run->duration) : std::nullopt, m_batches.progress());
    setToolTip(m_look.toolTip);
    setAccessibleName(m_look.text.isEmpty() ? m_look.toolTip : m_look.text);
    if (m_look.spins())
        m_spin.start();
    else
        m_spin.stop();
    updateGeometry();
    QWidget::update();
}

QSize StatusPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = padding * 2 + markSide;
    if (!m_look.text.isEmpty())
        width += spacing + metrics.horizontalAdvance(m_look.text);
    return {width, std::max(markSide, metrics.height()) + padding};
}

QColor StatusPill::toneColour() const
{
    switch (m_look.tone) {
    case StatusLook::Tone::success:
        return Theme::Colors::success;
    case StatusLook::Tone::warning:
        return Theme::Colors::warning;
    case StatusLook::Tone::danger:
        return Theme::Colors::danger;
    case StatusLook::Tone::inherited:
        break;
    }
    return Theme::Colors::text;
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || showsLog() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            QColor(isDown() ? Theme::Colors::surfaceActive : Theme::Colors::surfaceHover));
        painter.drawRoundedRect(rect(), 6, 6);
    }
    const QRect mark(padding, (height() - markSide) / 2, markSide, markSide);
    if (m_look.spins()) {
        QPen pen(QColor(Theme::Colors::textMuted), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(mark.adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    } else {
        // The symbol drawn in the tone's colour, so it follows the theme and the state.
        QPixmap symbol = Symbols::icon(m_look.symbol).pixmap(mark.size(), devicePixelRatioF());
        QPainter tint(&symbol);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(symbol.rect(), toneColour());
        tint.end();
        painter.drawPixmap(mark, symbol);
    }
    if (!m_look.text.isEmpty()) {
        painter.setPen(QColor(Theme::Colors::text));
        const QRect text(
            mark.right() + 1 + spacing, 0, width() - mark.right() - spacing - padding, height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_look.text);
    }
}

void StatusPill::toggleLog()
{
    if (showsLog()) {
        m_popover->close();
        return;
    }
    auto *popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("logPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *log = new LogView(m_builds, m_batches, m_openscad, popover);
    connect(log, &LogView::settingsRequested, this, &StatusPill::settingsRequested);
    connect(log, &LogView::webPageRequested, this, &StatusPill::webPageRequested);
    layout->addWidget(log);
    m_popover = popover;
    popover->adjustSize();
    // Below the pill, its arrow side on the pill's bottom edge.
    const QPoint below = mapToGlobal(QPoint(width() / 2 - popover->width() / 2, height()));
    popover->move(below);
    popover->show();
    QWidget::update();
}
