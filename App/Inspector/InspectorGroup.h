#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/Parameter.h"

#include <QList>
#include <QString>

struct ScriptSchema;

// One collapsible section of the inspector: a tab of the script and its parameters. A section
// is known by its name.
struct InspectorGroup
{
    QString name;
    QList<Parameter> parameters;

    // The sections of a schema: its tabs in order, each with its own parameters, a tab without
    // parameters giving none; the parameters of every tab named global, in any letter case,
    // come last in one section "Global".
    static QList<InspectorGroup> of(const ScriptSchema &schema);
    // How many of the parameters differ from their defaults, a missing value counting as the
    // default.
    static int changed(const QList<Parameter> &parameters, const ParamValues &values);

    friend bool operator==(const InspectorGroup &, const InspectorGroup &) = default;
};
