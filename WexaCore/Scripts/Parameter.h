#pragma once

#include "WexaCore/Scripts/ParamKind.h"
#include "WexaCore/Scripts/ParamValue.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One customizer parameter of a script. Its identity in lists is its name.
struct Parameter
{
    QString name;
    // The tab it was declared under; the parser's default is "Parameters".
    QString tab;
    // Possibly empty.
    QString desc;
    ParamKind kind;
    ParamValue defaultValue;

    const QString &id() const { return name; }
    // The name with "_" as spaces and its first character in upper case: "Wall thickness".
    QString label() const;
    // Declared under a tab named global, in any case: shown on every other tab.
    bool isGlobal() const;

    // {"name", "tab", "desc", "kind", "defaultValue"}, all required on reading.
    QJsonObject toJson() const;
    static std::optional<Parameter> fromJson(const QJsonValue &json, QString *error = nullptr);

    friend bool operator==(const Parameter &, const Parameter &) = default;
};

size_t qHash(const Parameter &parameter, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const Parameter &parameter);
