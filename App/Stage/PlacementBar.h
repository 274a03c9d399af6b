#pragma once

#include <QWidget>

class PillButton;
class StageTools;

// The pills shown while the part stands anywhere but where the build left it: "Lay on plate"
// while it is lifted or tipped, and "Reset".
class PlacementBar : public QWidget
{
    Q_OBJECT

public:
    explicit PlacementBar(StageTools &tools, QWidget *parent = nullptr);

    // A pill of the stage: the symbol and the title in the muted text colour on the surface.
    static PillButton *pill(const QString &title, const QString &icon, QWidget *parent);

    PillButton *layOnPlate() const { return m_lay; }
    PillButton *reset() const { return m_reset; }

private:
    void follow();

    StageTools &m_tools;
    PillButton *m_lay;
    PillButton *m_reset;
};
