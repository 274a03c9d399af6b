#pragma once

#include <QAbstractButton>

// One choice of a row of chips: its text on a small rounded rectangle, filled with the accent
// while it is the selected choice. Colours are read while painting, so it follows the appearance.
class Chip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit Chip(const QString &text, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};
