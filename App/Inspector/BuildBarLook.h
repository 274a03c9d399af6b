#pragma once

#include "App/Studio/StudioStatus.h"

#include <QString>

// What the build bar's two buttons say and whether they take a press, worked out afresh from the
// window model's state whenever it changes.
struct BuildBarLook
{
    struct State
    {
        StudioStatus status;
        // The values differ from those of the build shown (true when none is shown).
        bool valuesDirty = false;
        // The script's text has unsaved edits.
        bool sourceDirty = false;
        // The schema has a parameter a batch can vary.
        bool batchable = false;
    };

    QString buildTitle;
    // Drawn filled with the accent: there is something new to build.
    bool prominent = false;
    QString buildHelp;
    bool buildEnabled = false;
    QString batchHelp;
    bool batchEnabled = false;

    // The build button always asks for a full build, preview quality or not, so its help text
    // describes a full build in every state.
    static BuildBarLook of(const State &state);

    friend bool operator==(const BuildBarLook &, const BuildBarLook &) = default;
};
