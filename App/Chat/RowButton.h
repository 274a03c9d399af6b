#pragma once

#include <QAbstractButton>

class QHBoxLayout;

// A borderless button made of the widgets laid out in its row: clicks anywhere on the row press
// it, and the widgets in it only show.
class RowButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RowButton(QWidget *parent = nullptr);

    // The row's layout; widgets added to it stop taking mouse events of their own.
    QHBoxLayout *row() const { return m_row; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    QHBoxLayout *m_row;
};
