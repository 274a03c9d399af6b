#pragma once

#include <QTimer>
#include <QWidget>

// An indeterminate progress spinner: an arc in the muted text colour turning while it is shown.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(int side, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_angle = 0;
    QTimer m_turn;
};
