#pragma once

#include "WexaCore/Library/Run.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A card of the history strip: one build, or the builds of a stack in the order of the run list.
struct BuildCard
{
    // "run:" and the run's id, or "stack:" and the stack's id, in upper case.
    QString id;
    // Never empty.
    QList<Run> runs;
    std::optional<QUuid> stack;

    bool isStack() const { return runs.size() > 1; }
    // The first run, whose picture the card shows.
    const Run &cover() const { return runs.first(); }
    // The stack's name for a stack card, else the build's own name.
    std::optional<QString> name() const { return stack ? cover().stackName : cover().name; }

    friend bool operator==(const BuildCard &, const BuildCard &) = default;
};
