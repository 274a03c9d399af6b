#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QToolButton;

// A row of joined buttons of which exactly one is checked: a choice among a few words. Picking
// one calls back with its index; follow() shows the model's choice without calling back.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(const QStringList &options, int width, std::function<void(int)> picked,
        QWidget *parent = nullptr);

    void follow(int index);
    int current() const;
    QToolButton *option(int index) const;

private:
    QButtonGroup *m_group;
};
