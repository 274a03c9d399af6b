#include "WexaCore/Scripts/ScriptSchema.h"

#include "WexaCore/Scripts/DefineError.h"
#include "WexaCore/Scripts/Defines.h"

const ScriptSchema &ScriptSchema::empty()
{
    static const ScriptSchema schema;
    return schema;
}

ParamValues ScriptSchema::defaults() const
{
    ParamValues values;
    for (const Parameter &parameter : parameters)
        values.insert(parameter.name, parameter.defaultValue);
    return values;
}

ParamValues ScriptSchema::values(const ParamValues &kept, QStringList *refused) const
{
    ParamValues values = defaults();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const auto found = kept.constFind(it.key());
        if (found == kept.constEnd())
            continue;
        try {
            Defines::check(*parameter(it.key()), *found);
            it.value() = *found;
        } catch (const DefineError &error) {
            if (refused)
                refused->append(error.message());
        }
    }
    return values;
}

QList<Parameter> ScriptSchema::parametersOnTab(const QString &tab) const
{
    const bool globalTab = tab.toLower() == QLatin1String("global");
    QList<Parameter> shown;
    for (const Parameter &parameter : parameters) {
        if (parameter.tab == tab || (!globalTab && parameter.isGlobal()))
            shown.append(parameter);
    }
    return shown;
}

const Parameter *ScriptSchema::parameter(const QString &name) const
{
    for (qsizetype i = parameters.size() - 1; i >= 0; --i) {
        if (parameters[i].name == name)
            return &parameters[i];
    }
    return nullptr;
}

size_t qHash(const ScriptSchema &schema, size_t seed) noexcept
{
    for (const Parameter &parameter : schema.parameters)
        seed = qHash(parameter, seed);
    return qHashMulti(seed, schema.tabs, schema.plates, schema.includes);
}

QDebug operator<<(QDebug debug, const ScriptSchema &schema)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ScriptSchema(" << schema.parameters << ", tabs " << schema.tabs
                    << ", plates " << schema.plates << ", includes " << schema.includes << ')';
    return debug;
}
