#pragma once

// A window model in a home of its own for the stage's views, with the stage states tests drive
// it to: a script opened and built by the real OpenSCAD, one whose OpenSCAD is slow to answer,
// and a configured OpenSCAD that does not exist.

#include "../Studio/StudioFixture.h"

#include <QFile>

namespace StageTest {

using StudioTest::Home;

// An OpenSCAD that waits before each build (a call with an output file), then runs the real one,
// so a test sees the build running.
inline QString slowOpenSCAD(Home &home, int seconds)
{
    const QString wrapper = home.path(QStringLiteral("slow-openscad"));
    Home::write(wrapper,
        QStringLiteral("#!/bin/sh\n"
                       "case \" $* \" in\n"
                       "    *\" -o \"*) sleep %1 ;;\n"
                       "esac\n"
                       "exec '%2' \"$@\"\n")
            .arg(seconds)
            .arg(StudioTest::openscad));
    if (!QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return wrapper;
}

// Points the "openscadPath" setting at a file that is not there.
inline void configureMissingOpenSCAD(Home &home)
{
    home.defaults().setString(
        QStringLiteral("openscadPath"), home.path(QStringLiteral("gone/openscad")));
}

} // namespace StageTest
