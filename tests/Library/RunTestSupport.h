#pragma once

// Small makers of runs and values shared by the build history tests.

#include "WexaCore/Library/Run.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace RunTestSupport {

inline ParamValue number(double value)
{
    return ParamValue::number(value);
}

inline ParamValue text(const QString &value)
{
    return ParamValue::string(value);
}

inline ParamValue vector(const QList<double> &values)
{
    return ParamValue::vector(values);
}

// A moment `seconds` after a fixed date, so runs order by the number given.
inline QDateTime at(double seconds)
{
    return QDateTime(QDate(2025, 1, 31), QTime(14, 5), QTimeZone::utc())
        .addMSecs(qint64(seconds * 1000));
}

inline Run run(const QString &script, double seconds, ParamValues values = {})
{
    Run made;
    made.id = QUuid::createUuid();
    made.scriptPath = script;
    made.date = at(seconds);
    made.values = std::move(values);
    made.duration = 1.5;
    made.size = {10, 20, 5};
    made.triangleCount = 12;
    return made;
}

} // namespace RunTestSupport
