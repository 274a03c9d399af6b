#pragma once

#include "WexaCore/Builds/BuildTiming.h"

#include <QList>
#include <QString>

// The timings of this session's builds, newest 50, in memory only; the window model records one
// per build it finishes and copies the report on request.
class BuildTimer
{
public:
    static constexpr int capacity = 50;

    void record(const BuildTiming &timing);
    const QList<BuildTiming> &recent() const { return m_recent; }
    // A tab-separated table with a header line, or "No builds yet this session.".
    QString report() const;

private:
    QList<BuildTiming> m_recent;
};
