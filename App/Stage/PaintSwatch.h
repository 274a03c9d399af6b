#pragma once

#include "WexaCore/Meshes/RGB.h"

#include <QAbstractButton>

// One colour of the paint bar: an 18-point rounded square of the colour, outlined in the accent
// at 2 points while it is the paint colour.
class PaintSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    PaintSwatch(RGB colour, bool current, QWidget *parent = nullptr);

    RGB colour() const { return m_colour; }
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RGB m_colour;
    bool m_current;
};
