#pragma once

#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/Parameter.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a script offers its user, as the customizer parser reads it. It has no stored form: it
// is rebuilt from the script text whenever needed.
//
// A script that assigns one variable twice in its customizer section gives two parameters of
// one name; everything keyed by name then takes the later one, as OpenSCAD itself does.
struct ScriptSchema
{
    // In the order of the script's lines.
    QList<Parameter> parameters;
    // Tab names in first-seen order, only tabs that hold a parameter, no repeats.
    QStringList tabs;
    // Numbers of the plate modules, distinct, ascending.
    QList<qint64> plates;
    // Names of the include and use lines, in order, repeats kept.
    QStringList includes;

    static const ScriptSchema &empty();

    // Every parameter's default, by name.
    ParamValues defaults() const;
    // The defaults with every kept value that names a parameter and fits it laid over them.
    // Names the schema lacks are dropped and values that do not fit fall back to the default;
    // `refused`, when given, receives one sentence per value that fell back.
    ParamValues values(const ParamValues &kept, QStringList *refused = nullptr) const;
    // The parameters one tab shows: its own, and the global ones on every other tab.
    QList<Parameter> parametersOnTab(const QString &tab) const;
    // The parameter that values of this name go to (the later of two with one name).
    const Parameter *parameter(const QString &name) const;

    friend bool operator==(const ScriptSchema &, const ScriptSchema &) = default;
};

size_t qHash(const ScriptSchema &schema, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ScriptSchema &schema);
