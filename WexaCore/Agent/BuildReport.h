#pragma once

#include <QList>
#include <QString>

// How a build the agent asked for ended: the window's status text after it ("done",
// "failed: …", "cancelled" or another status word), the seconds it took, the part's extent in
// millimetres (empty when nothing is shown), its triangle count and OpenSCAD's log of it.
struct BuildReport
{
    QString status;
    double duration = 0;
    QList<double> size;
    qint64 triangles = 0;
    QString log;

    friend bool operator==(const BuildReport &, const BuildReport &) = default;
};
