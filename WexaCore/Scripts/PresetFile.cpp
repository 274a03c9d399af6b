#include "WexaCore/Scripts/PresetFile.h"

#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/Json.h"

namespace PresetFile {

namespace {

const QString setsKey = QStringLiteral("parameterSets");

} // namespace

QList<Preset> read(const QString &path, const ScriptSchema &schema)
{
    const std::optional<QJsonObject> top = ParameterSets::topLevel(path);
    if (!top)
        return {};
    const QJsonObject all = top->value(setsKey).toObject();
    ParameterSets names;
    for (auto set = all.begin(); set != all.end(); ++set)
        names.sets.insert(set.key(), {});

    QList<Preset> presets;
    for (const QString &name : names.names()) {
        const QJsonValue setValue = all.value(name);
        if (!setValue.isObject())
            continue;
        const QJsonObject set = setValue.toObject();
        const QJsonObject extras = set.value(extrasKey).toObject();
        Preset preset;
        preset.name = name;
        for (const Parameter &parameter : schema.parameters) {
            const std::optional<QString> text = ParameterSets::text(set.value(parameter.name));
            if (!text || preset.values.contains(parameter.name))
                continue;
            if (const auto value = ParameterSets::value(*text, *schema.parameter(parameter.name)))
                preset.values.insert(parameter.name, *value);
        }
        if (extras.value(QStringLiteral("note")).isString())
            preset.note = extras.value(QStringLiteral("note")).toString();
        preset.pinned = extras.value(QStringLiteral("pinned")).toBool(false);
        presets.append(preset);
    }
    return presets;
}

void save(
    const Preset &preset, const QString &path, const ScriptSchema &schema, const QDateTime &created)
{
    QJsonObject top = ParameterSets::topLevel(path).value_or(QJsonObject());
    QJsonObject all = top.value(setsKey).toObject();
    QJsonObject set = all.value(preset.name).toObject();
    for (const Parameter &parameter : schema.parameters)
        set.remove(parameter.name);
    for (auto it = preset.values.begin(); it != preset.values.end(); ++it)
        set.insert(it.key(), ParameterSets::text(it.value()));

    QJsonObject extras {{QStringLiteral("pinned"), preset.pinned},
        {QStringLiteral("created"), created.toUTC().toString(Qt::ISODate)}};
    if (preset.note && !preset.note->isEmpty())
        extras.insert(QStringLiteral("note"), *preset.note);
    set.insert(extrasKey, extras);

    all.insert(preset.name, set);
    top.insert(setsKey, all);
    if (!top.contains(QStringLiteral("fileFormatVersion")))
        top.insert(QStringLiteral("fileFormatVersion"), QStringLiteral("1"));
    AtomicFile::write(path, Json::pretty(top));
}

} // namespace PresetFile
