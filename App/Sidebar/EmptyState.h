#pragma once

#include <QWidget>

class QLabel;

// A placeholder centred in its space: a symbol, a title under it and, under that, an action
// (buttons), 12 points apart.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    EmptyState(
        const QString &symbol, const QString &title, QWidget *action, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    QString m_symbol;
    QLabel *m_icon;
    QLabel *m_title;
};
