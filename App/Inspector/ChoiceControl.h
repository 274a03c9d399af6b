#pragma once

#include "App/Inspector/ParamControl.h"

#include "WexaCore/Scripts/ParamOption.h"

#include <QList>

class QButtonGroup;
class QComboBox;

// A picker over a choice's options in their order, each standing for its value: a segmented
// row for a few short labels, else a pop-up menu. A value that is no option shows no item.
class ChoiceControl : public ParamControl
{
    Q_OBJECT

public:
    static constexpr int mostSegments = 3;
    static constexpr int longestSegmentLabel = 10;

    ChoiceControl(QList<ParamOption> options, QWidget *parent = nullptr);

    // At most three options whose labels have at most ten characters each (none included).
    static bool segmented(const QList<ParamOption> &options);

    void display(const ParamValue &value) override;

    // One of the two is present.
    QButtonGroup *segments() const { return m_segments; }
    QComboBox *menu() const { return m_menu; }

private:
    QList<ParamOption> m_options;
    QButtonGroup *m_segments = nullptr;
    QComboBox *m_menu = nullptr;
};
