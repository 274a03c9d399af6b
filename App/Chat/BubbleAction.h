#pragma once

#include "App/Theme/Theme.h"

#include <QToolButton>

// The small icon button under a message bubble (copy, try again, remove): a symbol in the subtle
// text colour with a tooltip, the inset around it taking clicks too. An attachment chip's
// take-back button is one as well, in its own colour and without the inset.
class BubbleAction : public QToolButton
{
    Q_OBJECT

public:
    BubbleAction(const QString &icon, const QString &help, QWidget *parent = nullptr);

    // Shows another symbol and tooltip (a copy that just happened, say).
    void setFace(const QString &icon, const QString &help);
    const QString &symbol() const { return m_symbol; }
    // The symbol's colour token, the subtle text colour unless set; one of Theme::Colors.
    void setInk(const Theme::Colour &ink);
    const Theme::Colour &ink() const { return *m_ink; }
    // The clickable margin around the symbol on every side, 4 unless set.
    void setInset(int inset);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    const Theme::Colour *m_ink = &Theme::Colors::textSubtle;
    int m_inset = 4;
};
