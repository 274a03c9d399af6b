#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <optional>

// One tool call asked for by a model.
struct ToolCall
{
    // The provider's call id, or a fresh unique id where the provider gives none.
    QString id;
    QString name;
    // The arguments as JSON text, exactly as the model produced them.
    QString arguments;
    // An opaque text the provider attached to the call (Gemini's thought signature), sent back
    // unchanged with the call in later requests.
    std::optional<QString> signature;

    QJsonObject toJson() const;
    // id, name and arguments are required; an absent signature reads as none.
    static std::optional<ToolCall> fromJson(const QJsonObject &object);

    friend bool operator==(const ToolCall &, const ToolCall &) = default;
};

QDebug operator<<(QDebug debug, const ToolCall &call);
