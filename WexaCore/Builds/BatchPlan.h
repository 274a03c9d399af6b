#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QList>
#include <QString>
#include <QStringList>

// A batch: every combination of up to four varied parameters, each built once over the base
// values. Only the initialiser makes one, so every plan holds the limits of BatchValues.
class BatchPlan
{
public:
    struct Axis
    {
        QString parameter;
        QList<ParamValue> values;
        friend bool operator==(const Axis &, const Axis &) = default;
    };

    // Drops empty axes, then checks the rest; throws ModelError::refused with the sentence.
    BatchPlan(QList<Axis> axes, ParamValues base);

    const QList<Axis> &axes() const { return m_axes; }
    const ParamValues &base() const { return m_base; }

    // One per build, the first axis varying slowest; each holds only the varied parameters.
    QList<ParamValues> combinations() const;
    // The base with combination `index` laid over it.
    ParamValues values(int index) const;
    int count() const;
    // The labels of the varied parameters joined by " × ": the batch's title and stack name.
    QString name() const;
    // Per combination, the display forms of its values joined by " × ": the runs' names.
    QStringList labels() const;

    friend bool operator==(const BatchPlan &, const BatchPlan &) = default;

private:
    QList<Axis> m_axes;
    ParamValues m_base;
};
