#pragma once

#include <QWidget>

// Stands where a pane's view will be: its name on the pane's background, taking whatever size
// the layout gives it.
class PanePlaceholder : public QWidget
{
    Q_OBJECT

public:
    PanePlaceholder(const QString &name, QWidget *parent = nullptr);

    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};
