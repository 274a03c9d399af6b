#include "WexaCore/Builds/BatchPlan.h"

#include "WexaCore/Builds/BatchValues.h"
#include "WexaCore/Scripts/Parameter.h"
#include "WexaCore/Support/ModelError.h"

#include <QSet>

namespace {

QString labelOf(const QString &name)
{
    Parameter parameter;
    parameter.name = name;
    return parameter.label();
}

} // namespace

BatchPlan::BatchPlan(QList<Axis> axes, ParamValues base)
    : m_base(std::move(base))
{
    for (Axis &axis : axes) {
        if (!axis.values.isEmpty())
            m_axes.append(std::move(axis));
    }
    if (m_axes.isEmpty())
        throw ModelError::refused(QStringLiteral("Pick a parameter to vary, and give it a value."));
    QSet<QString> names;
    for (const Axis &axis : m_axes)
        names.insert(axis.parameter);
    if (names.size() != m_axes.size())
        throw ModelError::refused(QStringLiteral(
            "Two lists for one parameter would build the same part twice. Vary one of them, or "
            "list all its values in one field."));
    if (m_axes.size() > BatchValues::maxAxes)
        throw ModelError::refused(QStringLiteral(
            "A batch varies one to %1 parameters, not %2. Run a second batch for the rest.")
                                      .arg(BatchValues::maxAxes)
                                      .arg(m_axes.size()));
    qint64 product = 1;
    for (const Axis &axis : m_axes) {
        if (axis.values.size() > BatchValues::maxValues)
            throw ModelError::refused(
                QStringLiteral("%1 has %2 values, and a batch takes at most %3 per parameter.")
                    .arg(axis.parameter)
                    .arg(axis.values.size())
                    .arg(BatchValues::maxValues));
        product *= axis.values.size();
    }
    if (product > BatchValues::maxBuilds)
        throw ModelError::refused(QStringLiteral(
            "%1 builds is more than one batch takes (%2 at most). Trim a list, or run two batches.")
                                      .arg(product)
                                      .arg(BatchValues::maxBuilds));
}

QList<ParamValues> BatchPlan::combinations() const
{
    QList<ParamValues> all {ParamValues()};
    for (const Axis &axis : m_axes) {
        QList<ParamValues> next;
        next.reserve(all.size() * axis.values.size());
        for (const ParamValues &partial : all) {
            for (const ParamValue &value : axis.values) {
                ParamValues extended = partial;
                extended.insert(axis.parameter, value);
                next.append(std::move(extended));
            }
        }
        all = std::move(next);
    }
    return all;
}

ParamValues BatchPlan::values(int index) const
{
    ParamValues values = m_base;
    const ParamValues combination = combinations().at(index);
    for (auto it = combination.begin(); it != combination.end(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

int BatchPlan::count() const
{
    int count = 1;
    for (const Axis &axis : m_axes)
        count *= int(axis.values.size());
    return count;
}

QString BatchPlan::name() const
{
    QStringList labels;
    for (const Axis &axis : m_axes)
        labels.append(labelOf(axis.parameter));
    return labels.join(QStringLiteral(" \u00D7 "));
}

QStringList BatchPlan::labels() const
{
    QStringList labels;
    for (const ParamValues &combination : combinations()) {
        QStringList parts;
        for (const Axis &axis : m_axes)
            parts.append(combination.value(axis.parameter).display());
        labels.append(parts.join(QStringLiteral(" \u00D7 ")));
    }
    return labels;
}
