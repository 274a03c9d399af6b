#pragma once

// What the library sidebar's widget tests share: a QApplication in the look the window uses
// (its style with the theme's palette, the bundled fonts and icons), a window model over a home of
// the test's own with a library the test writes, the sidebar over its members joined to it as the
// window joins it, and screenshots into the build folder.

#include "WidgetTest.h"

#include "Studio/StudioFixture.h"

#include "App/Sidebar/LibrarySidebar.h"
#include "App/Theme/BundledFont.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Window/WindowJoins.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QWidget>

namespace SidebarTest {

// A home with projects in its library folder, listed as imported, and the window model started
// over it with its first listing done.
class Library
{
public:
    Library() { m_home.skipSamples(); }

    StudioTest::Home &home() { return m_home; }

    // <library>/<name>/src/main.scad.
    QString project(const QString &name) { return m_home.project(name, StudioTest::boxScript()); }

    // A further script beside a project's main.scad.
    QString script(const QString &projectName, const QString &fileName)
    {
        const QString path = m_home.path(
            QStringLiteral("Documents/Tolvan/") + projectName + QStringLiteral("/src/") + fileName);
        StudioTest::Home::write(path, StudioTest::boxScript());
        return path;
    }

    // Starts the window model with these scripts imported and waits for its listing.
    Studio &start(const QStringList &imported)
    {
        m_home.defaults().setStringList(QStringLiteral("imported"), imported);
        m_studio = m_home.start();
        QSignalSpy listed(&m_studio->library(), &LibraryModel::rescanned);
        if (m_studio->library().entries().size() != imported.size())
            listed.wait(10000);
        return *m_studio;
    }

    // Runs a new listing and waits for it.
    bool rescanned()
    {
        QSignalSpy listed(&m_studio->library(), &LibraryModel::rescanned);
        m_studio->library().rescan();
        return listed.wait(10000);
    }

private:
    StudioTest::Home m_home;
    std::unique_ptr<Studio> m_studio;
};

// The sidebar over the members of a window model, its requests (opening a script, showing a
// file) and the load it shows joined to that model as the main window joins them. The members
// are made only by a window model, so the test keeps one.
class JoinedSidebar : public LibrarySidebar
{
public:
    explicit JoinedSidebar(Studio &studio)
        : LibrarySidebar(studio.library(), studio.libraryGroups(), studio.newModelForm(),
            studio.projectActions(), studio.receiver(), studio.scriptModel(), studio.batches(),
            studio.environment().home)
    {
        WindowJoins::joinSidebar(*this, studio);
    }
};

} // namespace SidebarTest
