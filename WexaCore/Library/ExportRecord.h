#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One file exported from a run.
struct ExportRecord
{
    QDateTime date;
    // The exporter's format word, such as "stl".
    QString format;
    QString path;

    // Throws RunStoreError for an invalid date.
    QJsonObject toJson() const;
    // nullopt unless all three keys hold values of their kind.
    static std::optional<ExportRecord> fromJson(const QJsonValue &json);

    friend bool operator==(const ExportRecord &, const ExportRecord &) = default;
};

size_t qHash(const ExportRecord &record, size_t seed = 0);
