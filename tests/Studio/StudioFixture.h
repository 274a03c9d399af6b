#pragma once

// A home folder of its own for one test: a settings store, a data folder and a library the test
// writes, and the window model started over them.

#include "App/Studio/Studio.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace StudioTest {

inline const QString openscad = QStringLiteral("/usr/bin/openscad");

inline QString boxScript(int width = 20)
{
    return QStringLiteral("// Width of the box\n"
                          "width = %1; // [10:100]\n"
                          "// Show the lid\n"
                          "lid = true;\n"
                          "\n"
                          "cube([width, 10, 5]);\n")
        .arg(width);
}

class Home
{
public:
    Home()
    {
        m_defaults = std::make_unique<UserDefaults>(
            UserDefaults::standardDomain, path(QStringLiteral(".config/Tolvan")));
    }

    QString path(const QString &relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }

    UserDefaults &defaults() { return *m_defaults; }

    // Settings of a user who has been here before: samples seen, so a start lists only what
    // the test puts in the library.
    void skipSamples()
    {
        m_defaults->setBool(QStringLiteral("samplesInstalled"), true);
        m_defaults->setBool(QStringLiteral("samplesImported"), true);
        m_defaults->setBool(QStringLiteral("samplesGrouped"), true);
    }

    // Writes <library>/<name>/src/main.scad and returns its path.
    QString project(const QString &name, const QString &text)
    {
        const QString folder = path(QStringLiteral("Documents/Tolvan/") + name + "/src");
        QDir().mkpath(folder);
        const QString script = folder + QStringLiteral("/main.scad");
        write(script, text);
        return script;
    }

    static void write(const QString &file, const QString &text)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }

    static QByteArray contents(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    StudioEnvironment environment(const QString &program = openscad)
    {
        StudioEnvironment environment;
        environment.home = path();
        environment.defaults = m_defaults.get();
        environment.supportFolder = path(QStringLiteral(".local/share/Tolvan"));
        environment.openscad = program;
        return environment;
    }

    std::unique_ptr<Studio> start(const QString &program = openscad)
    {
        return std::make_unique<Studio>(environment(program));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
};

// An OpenSCAD that writes one line of arguments into `calls` for each build (a call with an
// output file), then runs the real one.
inline QString recordingOpenSCAD(Home &home, const QString &calls)
{
    const QString wrapper = home.path(QStringLiteral("recording-openscad"));
    Home::write(wrapper,
        QStringLiteral("#!/bin/sh\n"
                       "case \" $* \" in\n"
                       "    *\" -o \"*) echo \"$*\" >> '%1' ;;\n"
                       "esac\n"
                       "exec '%2' \"$@\"\n")
            .arg(calls, openscad));
    if (!QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return wrapper;
}

// The argument lines of the recorded builds, oldest first.
inline QStringList builds(const QString &calls)
{
    return QString::fromUtf8(Home::contents(calls)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Waits until the running load of the script has ended.
inline bool settled(Studio &studio)
{
    if (!studio.loadingScript())
        return true;
    QSignalSpy spy(&studio, &Studio::loadSettled);
    return spy.wait(10000);
}

// Waits until start-up has ended: the last script, when listed, is then loading.
inline bool started(Studio &studio)
{
    QSignalSpy spy(&studio, &Studio::started);
    return spy.wait(10000);
}

// Opens the script and waits for the load to end.
inline bool opened(Studio &studio, const QString &script)
{
    QSignalSpy spy(&studio, &Studio::loadSettled);
    studio.open(script);
    return (spy.count() > 0 || spy.wait(10000)) && studio.scriptModel().script() == script;
}

} // namespace StudioTest
