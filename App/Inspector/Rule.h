#pragma once

#include <QWidget>

// A full-width line one point high in the subtle border colour, between and above the
// inspector's parts.
class Rule : public QWidget
{
    Q_OBJECT

public:
    explicit Rule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
