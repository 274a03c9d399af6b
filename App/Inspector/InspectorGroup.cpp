#include "App/Inspector/InspectorGroup.h"

#include "WexaCore/Scripts/ScriptSchema.h"

QList<InspectorGroup> InspectorGroup::of(const ScriptSchema &schema)
{
    const auto isGlobal
        = [](const QString &tab) { return tab.toLower() == QStringLiteral("global"); };
    QList<InspectorGroup> groups;
    for (const QString &tab : schema.tabs) {
        if (isGlobal(tab))
            continue;
        InspectorGroup group {tab, {}};
        for (const Parameter &parameter : schema.parameters) {
            if (parameter.tab == tab)
                group.parameters.append(parameter);
        }
        if (!group.parameters.isEmpty())
            groups.append(group);
    }
    InspectorGroup global {QStringLiteral("Global"), {}};
    for (const Parameter &parameter : schema.parameters) {
        if (isGlobal(parameter.tab))
            global.parameters.append(parameter);
    }
    if (!global.parameters.isEmpty())
        groups.append(global);
    return groups;
}

int InspectorGroup::changed(const QList<Parameter> &parameters, const ParamValues &values)
{
    int count = 0;
    for (const Parameter &parameter : parameters) {
        if (!(values.value(parameter.name, parameter.defaultValue) == parameter.defaultValue))
            ++count;
    }
    return count;
}
