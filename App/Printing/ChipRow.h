#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class Chip;

// A row of chips, 4 points apart, of which at most one is selected: the print settings' choices
// of the export sheet. It shows the selection it is given and reports the chip pressed.
class ChipRow : public QWidget
{
    Q_OBJECT

public:
    explicit ChipRow(const QStringList &texts, QWidget *parent = nullptr);

    // None selects no chip, as does an index past the end.
    void setSelected(std::optional<qsizetype> index);
    std::optional<qsizetype> selected() const;
    const QList<Chip *> &chips() const { return m_chips; }

Q_SIGNALS:
    void picked(qsizetype index);

private:
    QList<Chip *> m_chips;
};
