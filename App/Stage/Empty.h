#pragma once

#include <QWidget>

class SymbolLabel;
class ThemedLabel;

// A placeholder centred in its space: a large symbol, a title under it (wrapped within 360
// points, centred) and under that an action view such as a button, 12 points apart.
class Empty : public QWidget
{
    Q_OBJECT

public:
    // Takes the action, which may be none.
    Empty(const QString &icon, const QString &title, QWidget *action, QWidget *parent = nullptr);

    const QString &icon() const;
    QString title() const;
    QWidget *action() const { return m_action; }

private:
    SymbolLabel *m_icon;
    ThemedLabel *m_title;
    QWidget *m_action;
};
