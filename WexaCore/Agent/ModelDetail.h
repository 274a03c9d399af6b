#pragma once

#include "WexaCore/Agent/ModelSummary.h"
#include "WexaCore/Scripts/Parameter.h"

#include <QList>
#include <QStringList>

// One script opened up for the agent: its summary, its tabs in first-seen order and its
// parameters in file order.
struct ModelDetail
{
    ModelSummary summary;
    QStringList tabs;
    QList<Parameter> parameters;

    friend bool operator==(const ModelDetail &, const ModelDetail &) = default;
};
