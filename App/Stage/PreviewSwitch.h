#pragma once

#include "App/Stage/PillButton.h"

class BuildsModel;

// The live-preview switch in the stage's bottom right corner: "Preview" with a bolt, in the
// accent while previewing. A click switches preview the other way.
class PreviewSwitch : public PillButton
{
    Q_OBJECT

public:
    explicit PreviewSwitch(BuildsModel &builds, QWidget *parent = nullptr);

    // The help text for the switch's state and the preview's facet count.
    static QString help(bool previewing, int facets);

private:
    void follow();

    BuildsModel &m_builds;
};
