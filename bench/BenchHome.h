#pragma once

// A temporary home for the window-model benchmarks: its settings store, with the samples taken
// as done so a start touches only the library the benchmark made, and the environment a Studio
// starts in.

#include "App/Studio/StudioEnvironment.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace BenchHome {

// The settings store in that configuration folder, listing the scripts as imported. Destroying
// it waits until the file is written.
inline std::unique_ptr<UserDefaults> defaults(
    const QString &configFolder, const QStringList &imported)
{
    auto store = std::make_unique<UserDefaults>(UserDefaults::standardDomain, configFolder);
    store->setStringList(QStringLiteral("imported"), imported);
    for (const char *key : {"samplesInstalled", "samplesImported", "samplesGrouped"})
        store->setBool(QString::fromLatin1(key), true);
    return store;
}

// The home's settings store, listing the scripts as imported.
inline std::unique_ptr<UserDefaults> defaults(
    const QTemporaryDir &home, const QStringList &imported)
{
    return defaults(home.path() + QStringLiteral("/.config"), imported);
}

inline StudioEnvironment environment(
    const QTemporaryDir &home, UserDefaults *defaults, const QString &openscad)
{
    StudioEnvironment environment;
    environment.home = home.path();
    environment.defaults = defaults;
    environment.supportFolder = home.path() + QStringLiteral("/.local/share/Tolvan");
    environment.openscad = openscad;
    return environment;
}

} // namespace BenchHome
