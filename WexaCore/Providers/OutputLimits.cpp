#include "WexaCore/Providers/OutputLimits.h"

#include <QHash>
#include <QMutex>

namespace OutputLimits {

namespace {

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, int> &table()
{
    static QHash<QString, int> limits;
    return limits;
}

QString keyOf(Provider provider, const QString &model)
{
    return provider.id() + QLatin1Char('/') + model;
}

} // namespace

std::optional<int> get(Provider provider, const QString &model)
{
    const QMutexLocker locker(&lock());
    const auto found = table().constFind(keyOf(provider, model));
    if (found == table().cend())
        return std::nullopt;
    return *found;
}

void set(Provider provider, const QString &model, int limit)
{
    const QMutexLocker locker(&lock());
    table().insert(keyOf(provider, model), limit);
}

} // namespace OutputLimits
