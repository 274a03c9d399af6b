/*
 * Builds all parts of the measuring bar once, then shows, hides or refills them. The unit picker
 * and the clear button write to StageTools, whose signals lead back to follow; that reads the
 * picks, the result and the unit again, so the bar keeps no copy of them. The read-out methods
 * answer from the labels that follow has set.
 */
#include "App/Stage/MeasureBar.h"

#include "App/Stage/SegmentedPicker.h"
#include "App/Studio/StageTools.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QToolButton>

MeasureBar::MeasureBar(StageTools &tools, QWidget *parent)
    : StagePanel(
        Theme::Colors::surface, Theme::Colors::borderSubtle, QMargins(8, 4, 8, 4), 12, parent)
    , m_tools(tools)
{
    setObjectName(QStringLiteral("measureBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(contentMargins());
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(
        QStringLiteral("ruler"), [] { return Theme::accent(); }, Theme::Fonts::sm(), this));
    m_prompt = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
    row->addWidget(m_prompt);
    QFont distance = Theme::Fonts::base();
    distance.setWeight(QFont::Medium);
    m_distance = new ThemedLabel(Theme::Colors::text, distance, this);
    m_distance->setObjectName(QStringLiteral("distance"));
    row->addWidget(m_distance);
    m_between = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::xs(), this);
    row->addWidget(m_between);
    // The order of the names fixes the indices, 0 for mm and 1 for cm; the callback and follow
    // both rely on it.
    m_unit = new SegmentedPicker(
        {QStringLiteral("mm"), QStringLiteral("cm")}, 72,
        [&tools](int index) {
            tools.setMeasureUnit(index == 0 ? MeasureUnit::millimetres : MeasureUnit::centimetres);
        },
        this);
    m_unit->setObjectName(QStringLiteral("unit"));
    row->addWidget(m_unit);
    m_clear = new QToolButton(this);
    m_clear->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill")));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(QStringLiteral("Clear the measurement"));
    m_clear->setAccessibleName(QStringLiteral("Clear the measurement"));
    connect(m_clear, &QToolButton::clicked, this, [&tools] { tools.setPicks({}); });
    row->addWidget(m_clear);
    connect(&tools, &StageTools::picksChanged, this, &MeasureBar::follow);
    connect(&tools, &StageTools::measureUnitChanged, this, &MeasureBar::follow);
    follow();
}

// isVisibleTo asks whether the label would show if the bar did, so the answer also holds while the
// bar itself is hidden.
QString MeasureBar::readOut() const
{
    return m_distance->isVisibleTo(this) ? m_distance->text() : m_prompt->text();
}

QString MeasureBar::between() const
{
    return m_between->isVisibleTo(this) ? m_between->text() : QString();
}

// Without a result the prompt takes the place of both result labels: no picks ask for the first
// point, a pick without a result for the second. A change of unit also comes through here and
// formats the same distance again.
void MeasureBar::follow()
{
    const StageTools &tools = m_tools;
    const std::optional<MeasureResult> result = tools.measurement();
    m_prompt->setVisible(!result);
    m_distance->setVisible(result.has_value());
    m_between->setVisible(result.has_value());
    if (result) {
        m_distance->setText(Measure::format(result->millimetres, tools.measureUnit()));
        // A result with planes is described as a whole; otherwise the kinds of both picks are
        // joined, such as "point" and "face" to "point to face".
        m_between->setText(result->planes
                ? QStringLiteral("between faces")
                : PickKinds::text(result->a) + QStringLiteral(" to ") + PickKinds::text(result->b));
    } else {
        m_prompt->setText(tools.picks().isEmpty() ? QStringLiteral("Click the first point")
                                                  : QStringLiteral("Click the second point"));
    }
    m_unit->follow(tools.measureUnit() == MeasureUnit::millimetres ? 0 : 1);
    // Depends on the picks, not on the result, so a single first pick can be cleared too.
    m_clear->setEnabled(!tools.picks().isEmpty());
    // The visible labels and their texts have changed, so the bar must take its new width.
    adjustSize();
}
