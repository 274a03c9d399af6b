#include "App/Inspector/PresetRow.h"

#include "App/Inspector/PresetChip.h"
#include "App/Inspector/SavePopover.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

PresetRow::PresetRow(ScriptParameters &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_message(new ThemedLabel(Theme::Colors::warningText, Theme::Fonts::sm(), this))
    , m_row(new QHBoxLayout)
    , m_more(new QToolButton(this))
    , m_save(new QToolButton(this))
    , m_popover(new SavePopover(model, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addLayout(m_row);
    m_row->setSpacing(4);

    m_more->setIcon(Symbols::icon(QStringLiteral("list.bullet")));
    m_more->setToolTip(QStringLiteral("More presets"));
    m_more->setAutoRaise(true);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(new QMenu(m_more));
    m_save->setIcon(Symbols::icon(QStringLiteral("plus")));
    m_save->setToolTip(QStringLiteral("Save preset"));
    m_save->setAutoRaise(true);
    m_save->setFixedSize(32, 24);
    m_row->addWidget(m_more);
    m_row->addStretch(1);
    m_row->addWidget(m_save);
    connect(m_save, &QToolButton::clicked, this, [this] { m_popover->openBelow(m_save); });

    connect(&model, &ScriptParameters::presetListChanged, this, &PresetRow::followPresets);
    connect(&model, &ScriptParameters::presetMessageChanged, this, &PresetRow::followMessage);
    connect(&model, &ScriptParameters::valuesChanged, this, &PresetRow::followValues);
    connect(&model, &ScriptParameters::schemaChanged, this, &PresetRow::followValues);
    followPresets();
    followMessage();
}

void PresetRow::followPresets()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    QMenu *menu = m_more->menu();
    menu->clear();
    // The list arrives sorted with the pinned presets first.
    for (const Preset &preset : m_model.presetList()) {
        if (preset.pinned) {
            auto *chip = new PresetChip(preset.name, this);
            chip->setToolTip(preset.note.value_or(preset.name));
            connect(
                chip, &PresetChip::clicked, this, [this, preset] { m_model.applyPreset(preset); });
            m_row->insertWidget(int(m_chips.size()), chip);
            m_chips.append(chip);
        } else {
            QString title = preset.name;
            QAction *item = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
            connect(
                item, &QAction::triggered, this, [this, preset] { m_model.applyPreset(preset); });
        }
    }
    m_more->setVisible(!menu->isEmpty());
    followValues();
}

void PresetRow::followMessage()
{
    const std::optional<QString> &message = m_model.presetMessage();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}

void PresetRow::followValues()
{
    const QList<Preset> &presets = m_model.presetList();
    qsizetype chip = 0;
    for (const Preset &preset : presets) {
        if (preset.pinned && chip < m_chips.size())
            m_chips.at(chip++)->setActive(preset.matches(m_model.values(), m_model.schema()));
    }
}
