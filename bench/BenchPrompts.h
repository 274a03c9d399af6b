#pragma once

// The answers a person gives the window model in the benchmarks that export: every export is
// saved under the name and in the folder the save panel suggests, no application is asked to
// open it, unsaved text is discarded, and what the model tells is kept.

#include "App/Studio/UserPrompts.h"

#include <QDir>
#include <QStringList>

class BenchPrompts : public UserPrompts
{
public:
    QCoro::Task<LeaveAnswer> leave(QString, QString) override { co_return LeaveAnswer::discard; }
    QCoro::Task<std::optional<QString>> exportPlace(ExportPlace place) override
    {
        QDir().mkpath(place.folder);
        if (place.kind == ExportPlace::Kind::folder)
            co_return place.folder;
        co_return place.folder + QLatin1Char('/') + place.fileName;
    }
    QCoro::Task<> offerOpen(QString) override { co_return; }
    void tell(const QString &sentence) override { told.append(sentence); }

    QStringList told;
};
