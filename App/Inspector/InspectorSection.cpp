#include "App/Inspector/InspectorSection.h"

#include "App/Inspector/ParamRow.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

InspectorSection::InspectorSection(ScriptParameters &model, InspectorGroup group,
    const std::optional<QString> &script, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_group(std::move(group))
    , m_header(new QPushButton(this))
    , m_chevron(new SymbolLabel(
          QStringLiteral("chevron.right"), Theme::Colors::textMuted, Theme::Fonts::xs(), this))
    , m_count(new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::xs(), this))
    , m_body(new QWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_header);
    column->addWidget(m_body);

    // A plain header whose whole width takes clicks; its label is a row of its own, whose
    // parts leave mouse presses to the button and show their own help text where they have one.
    m_header->setFlat(true);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *label = new QHBoxLayout(m_header);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(8);
    QFont semibold = Theme::Fonts::sm();
    semibold.setWeight(QFont::DemiBold);
    auto *title = new ThemedLabel(Theme::Colors::text, semibold, m_header);
    title->setText(m_group.name);
    m_chevron->setParent(m_header);
    m_count->setParent(m_header);
    label->addWidget(m_chevron);
    label->addWidget(title);
    label->addStretch(1);
    label->addWidget(m_count);
    m_header->setMinimumHeight(title->sizeHint().height() + 4);
    connect(
        m_header, &QPushButton::clicked, this, [this] { Q_EMIT toggleRequested(m_group.name); });

    auto *rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    for (const Parameter &parameter : std::as_const(m_group.parameters)) {
        auto *row = new ParamRow(model, parameter, script, m_body);
        rows->addWidget(row);
        m_rows.append(row);
    }
    connect(&m_model, &ScriptParameters::valuesChanged, this, &InspectorSection::follow);
    follow();
    setOpen(false);
}

void InspectorSection::setOpen(bool open)
{
    m_open = open;
    m_body->setVisible(open);
    m_chevron->setRotation(open ? 90 : 0);
    m_header->setToolTip(
        (open ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + m_group.name);
}

void InspectorSection::follow()
{
    const int changed = InspectorGroup::changed(m_group.parameters, m_model.values());
    m_count->setText(changed > 0 ? QString::number(changed) : QString());
    m_count->setToolTip(changed > 0
            ? QString::number(changed) + QStringLiteral(" changed from the default")
            : QString());
    m_count->setVisible(changed > 0);
}
