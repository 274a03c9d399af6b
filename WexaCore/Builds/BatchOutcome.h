#pragma once

#include "WexaCore/Library/Run.h"

#include <QList>
#include <QString>

#include <optional>

// What a batch left behind.
struct BatchOutcome
{
    // The runs it saved, in build order, as saved (their stack is set in the store only).
    QList<Run> runs;
    // What stopped the batch, or why its runs could not be stacked.
    std::optional<QString> failure;
    // OpenSCAD's log of the failed piece, else of the last finished one.
    QString log;
    bool cancelled = false;
};
