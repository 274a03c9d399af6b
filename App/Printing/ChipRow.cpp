#include "App/Printing/ChipRow.h"

#include "App/Printing/Chip.h"

#include <QHBoxLayout>

ChipRow::ChipRow(const QStringList &texts, QWidget *parent)
    : QWidget(parent)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    for (qsizetype index = 0; index < texts.size(); ++index) {
        auto *chip = new Chip(texts.at(index), this);
        connect(chip, &Chip::clicked, this, [this, index] { Q_EMIT picked(index); });
        line->addWidget(chip);
        m_chips.append(chip);
    }
}

void ChipRow::setSelected(std::optional<qsizetype> index)
{
    for (qsizetype at = 0; at < m_chips.size(); ++at)
        m_chips.at(at)->setSelected(index == at);
}

std::optional<qsizetype> ChipRow::selected() const
{
    for (qsizetype at = 0; at < m_chips.size(); ++at) {
        if (m_chips.at(at)->isSelected())
            return at;
    }
    return std::nullopt;
}
