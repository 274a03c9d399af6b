#pragma once

#include "WexaCore/Library/ExportRecord.h"
#include "WexaCore/Library/Run.h"

#include <QString>

// One exported file of one build, as the exports column lists it.
struct ExportItem
{
    Run run;
    ExportRecord record;

    // The run's id followed directly by the file's path: unique across the column.
    QString id() const { return run.id.toString(QUuid::WithoutBraces) + record.path; }

    friend bool operator==(const ExportItem &, const ExportItem &) = default;
};

inline size_t qHash(const ExportItem &item, size_t seed = 0)
{
    return qHashMulti(seed, item.run, item.record);
}
