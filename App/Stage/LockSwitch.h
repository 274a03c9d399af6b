#pragma once

#include "App/Stage/PillButton.h"

class ScriptModel;

// The editing switch of the open script, beside the stage's preview switch: "Read only" with a
// closed lock in the warning colours, or "Writable" with an open lock, muted. A click turns it
// the other way through the window model, which stores it in the script's values file at once.
class LockSwitch : public PillButton
{
    Q_OBJECT

public:
    explicit LockSwitch(ScriptModel &model, QWidget *parent = nullptr);

    // The help text for the switch's state.
    static QString help(bool writable);

private:
    void follow();

    ScriptModel &m_model;
};
