#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One entry of a choice: the value the script receives and the label shown for it.
struct ParamOption
{
    ParamValue value;
    QString label;

    // {"value": <tagged value>, "label": "…"}
    QJsonObject toJson() const;
    static std::optional<ParamOption> fromJson(const QJsonValue &json, QString *error = nullptr);

    friend bool operator==(const ParamOption &, const ParamOption &) = default;
};

size_t qHash(const ParamOption &option, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ParamOption &option);
