/*
 * Offers two pills that change the part's placement through StageTools. A click does not touch the
 * bar itself: the tools announce the new placement with placementChanged, and follow() then
 * decides which pills show. The tools are held by reference and have to outlive the bar.
 */
#include "App/Stage/PlacementBar.h"

#include "App/Stage/PillButton.h"
#include "App/Studio/StageTools.h"
#include "App/Theme/Theme.h"

#include <QHBoxLayout>

PlacementBar::PlacementBar(StageTools &tools, QWidget *parent)
    : QWidget(parent)
    , m_tools(tools)
{
    setObjectName(QStringLiteral("placementBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    m_lay = pill(QStringLiteral("Lay on plate"), QStringLiteral("arrow.down.to.line"), this);
    m_lay->setToolTip(
        QStringLiteral("Put the part's built bottom back on the plate, keeping the turn."));
    row->addWidget(m_lay);
    m_reset = pill(QStringLiteral("Reset"), QStringLiteral("arrow.uturn.backward"), this);
    m_reset->setToolTip(QStringLiteral("Put the part back where the build left it."));
    row->addWidget(m_reset);
    connect(m_lay, &QAbstractButton::clicked, this, [&tools] { tools.layOnPlate(); });
    connect(m_reset, &QAbstractButton::clicked, this,
        [&tools] { tools.setPlacement(Placement::identity()); });
    connect(&tools, &StageTools::placementChanged, this, &PlacementBar::follow);
    // No signal has reported the placement that already holds, so it is read once here.
    follow();
}

PillButton *PlacementBar::pill(const QString &title, const QString &icon, QWidget *parent)
{
    PillFace face;
    face.symbol = icon;
    face.text = title;
    face.font = Theme::Fonts::sm();
    face.colours = [] {
        using namespace Theme::Colors;
        return PillFace::Colours {textMuted, surface, borderSubtle};
    };
    return new PillButton(std::move(face), 0, parent);
}

void PlacementBar::follow()
{
    const Placement &placement = m_tools.placement();
    // Exact comparison with zero: a lift of 0.01 alone shows the pill, while a change to any other
    // part of the placement leaves it hidden.
    m_lay->setVisible(placement.pitch != 0 || placement.roll != 0 || placement.z != 0);
    // A hidden pill takes no room in the row, so the bar's own size has to follow.
    adjustSize();
}
