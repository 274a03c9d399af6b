#include "App/Inspector/ParamRow.h"

#include "App/Inspector/ParamControl.h"
#include "App/Inspector/VectorControl.h"
#include "App/Inspector/VectorText.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

ParamRow::ParamRow(
    ScriptParameters &model, Parameter parameter, std::optional<QString> script, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_parameter(std::move(parameter))
    , m_script(std::move(script))
    , m_label(new ThemedLabel(Theme::Colors::text, Theme::Fonts::base(), this))
    , m_reset(new QToolButton(this))
    , m_control(ParamControl::make(m_parameter, this))
{
    setToolTip(m_parameter.name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    column->addLayout(line);
    column->addWidget(m_control);

    m_label->setText(m_parameter.label());
    line->addWidget(m_label);
    if (m_parameter.isGlobal()) {
        m_globe = new SymbolLabel(
            QStringLiteral("globe"), Theme::Colors::textSubtle, Theme::Fonts::xs(), this);
        line->addWidget(m_globe);
    }
    if (!m_parameter.desc.isEmpty()) {
        m_info = new SymbolLabel(
            QStringLiteral("info.circle"), Theme::Colors::textSubtle, Theme::Fonts::sm(), this);
        m_info->setToolTip(m_parameter.desc);
        line->addWidget(m_info);
    }
    line->addStretch(1);
    m_reset->setAutoRaise(true);
    m_reset->setIcon(Symbols::icon(QStringLiteral("arrow.uturn.backward")));
    const int side = QFontMetrics(Theme::Fonts::sm()).height();
    m_reset->setIconSize(QSize(side, side));
    m_reset->setToolTip(QStringLiteral("Default: ") + defaultText());
    // The label line keeps its height whether the arrow shows or not.
    QSizePolicy keep = m_reset->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_reset->setSizePolicy(keep);
    line->addWidget(m_reset);

    connect(m_reset, &QToolButton::clicked, this, [this] { m_model.reset(m_parameter.name); });
    connect(m_control, &ParamControl::edited, this,
        [this](const ParamValue &value) { m_model.set(m_parameter.name, value, m_script); });
    connect(&m_model, &ScriptParameters::valuesChanged, this, &ParamRow::follow);
    follow();
}

QString ParamRow::defaultText() const
{
    const ParamValue &value = m_parameter.defaultValue;
    // A long list is named by its first components: written out whole it could be megabytes.
    if (value.kind() == ParamValue::Case::vector)
        return VectorText::shortDisplay(*value.asVector(), VectorControl::fieldLimit);
    return value.display();
}

ParamValue ParamRow::value() const
{
    return m_model.values().value(m_parameter.name, m_parameter.defaultValue);
}

void ParamRow::follow()
{
    const ParamValue shown = value();
    m_reset->setVisible(!(shown == m_parameter.defaultValue));
    m_control->display(shown);
}
