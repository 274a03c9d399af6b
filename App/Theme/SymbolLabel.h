#pragma once

#include "App/Theme/Theme.h"

#include <QFont>
#include <QWidget>

#include <functional>

// A symbol drawn at the height of a font and tinted with a theme colour, read each time it
// paints; it may be turned about its centre (the chevron of an open section).
class SymbolLabel : public QWidget
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, const Theme::Colour &colour, const QFont &font,
        QWidget *parent = nullptr);
    // Tinted with what `colour` gives each time it paints (the accent, say).
    SymbolLabel(const QString &symbol, std::function<QColor()> colour, const QFont &font,
        QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    std::function<QColor()> m_colour;
    int m_side;
    qreal m_rotation = 0;
};
