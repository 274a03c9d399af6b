#pragma once

#include <QDateTime>
#include <QString>

// Where one finished build spent its time, in seconds.
struct BuildTiming
{
    QString script;
    QDateTime date;
    double parse = 0;
    double openscad = 0;
    double meshLoad = 0;
    double thumbnail = 0;
    bool preview = false;

    double total() const { return parse + openscad + meshLoad + thumbnail; }

    friend bool operator==(const BuildTiming &, const BuildTiming &) = default;
};
