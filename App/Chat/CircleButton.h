#pragma once

#include <QAbstractButton>

#include <functional>

// A round 28-pixel button showing one symbol, as the composer's attach and send buttons are. Its
// colours are asked for each time it paints, so they follow the appearance and its own state.
class CircleButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 28;

    using Colour = std::function<QColor()>;

    explicit CircleButton(QWidget *parent = nullptr);

    void setFace(const QString &symbol, Colour fill, Colour ink);
    const QString &symbol() const { return m_symbol; }
    QColor fill() const { return m_fill(); }
    QColor ink() const { return m_ink(); }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    Colour m_fill;
    Colour m_ink;
};
