#pragma once

// Real XDG folders for the launcher's tests, and a program that records how it was started.

#include "TestFiles.h"

#include "WexaCore/Launch/DesktopEntry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace LaunchTestSupport {

// Points XDG_DATA_DIRS at a folder of the test's own before the system's /usr/share (which keeps
// the shared MIME database and the installed applications in view), and XDG_CONFIG_DIRS at one
// of its own. Call before the first use of the MIME database. Returns the test's data folder.
inline QString useDataFolders(const QTemporaryDir &root)
{
    const QString system = root.filePath(QStringLiteral("system"));
    QDir().mkpath(system + QStringLiteral("/applications"));
    QDir().mkpath(root.filePath(QStringLiteral("etc")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system + QStringLiteral(":/usr/share")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("etc"))));
    qunsetenv("XDG_CURRENT_DESKTOP");
    return system;
}

// Writes a desktop entry of the given Name, Exec and MimeType lines (and any further lines)
// into folder/applications/<id>.
inline bool writeEntry(const QString &folder, const QString &id, const QString &name,
    const QString &exec, const QString &mimeTypes, const QString &more = {})
{
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                        "MimeType=%3\n%4")
                             .arg(name, exec, mimeTypes, more);
    return TestFiles::write(folder + QStringLiteral("/applications/") + id, text.toUtf8());
}

// A shell script that records its arguments and its environment, each NUL-separated, into
// files of its folder, the arguments last, each file moved into place whole.
class Recorder
{
public:
    explicit Recorder(const QString &folder)
        : m_folder(folder)
    {
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "env -0 > \"%1/env.part\" && mv \"%1/env.part\" "
                                              "\"%1/env\"\n"
                                              "printf '%s\\0' \"$@\" > \"%1/args.part\" && mv "
                                              "\"%1/args.part\" \"%1/args\"\n")
                                   .arg(folder);
        m_ready = TestFiles::write(program(), script.toUtf8())
            && QFile::setPermissions(
                program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ready() const { return m_ready; }
    QString program() const { return m_folder + QStringLiteral("/record args"); }

    // Waits until the started script has written its arguments.
    bool waitForRun() const
    {
        return QTest::qWaitFor(
            [this] { return QFile::exists(m_folder + QStringLiteral("/args")); }, 10000);
    }

    QStringList arguments() const
    {
        return split(TestFiles::read(m_folder + QStringLiteral("/args")));
    }

    QHash<QString, QString> environment() const
    {
        QHash<QString, QString> variables;
        for (const QString &line : split(TestFiles::read(m_folder + QStringLiteral("/env"))))
            variables.insert(
                line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        return variables;
    }

private:
    static QStringList split(const QByteArray &bytes)
    {
        QStringList items;
        for (const QByteArray &item : bytes.split('\0'))
            items.append(QString::fromUtf8(item));
        if (!items.isEmpty() && items.last().isEmpty())
            items.removeLast();
        return items;
    }

    QString m_folder;
    bool m_ready = false;
};

// The IDs of the tests' own entries (holding "tolvan-"), in order; the machine's applications are
// left out.
inline QStringList ownIds(const QList<DesktopEntry> &entries)
{
    QStringList ids;
    for (const DesktopEntry &entry : entries) {
        if (entry.id.contains(QLatin1String("tolvan-")))
            ids.append(entry.id);
    }
    return ids;
}

} // namespace LaunchTestSupport
