#pragma once

// The main function of every test executable. Each run gets a fresh temporary home with its
// own XDG folders, so no test reads or writes the user's real settings, data or library.

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace TolvanTest {

inline void useTemporaryHome(const QTemporaryDir &home)
{
    const QString root = home.path();
    const auto setDir = [&root](const char *variable, const QString &relative) {
        const QString path = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    setDir("HOME", {});
    setDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
    setDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
    setDir("XDG_CACHE_HOME", QStringLiteral(".cache"));
    setDir("XDG_RUNTIME_DIR", QStringLiteral(".runtime"));
    QFile::setPermissions(
        root + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(root + QStringLiteral("/Documents")));
}

} // namespace TolvanTest

#define TOLVAN_TEST_MAIN_IMPL(TestObject, AppClass)                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        if (!home.isValid())                                                                       \
            return 2;                                                                              \
        TolvanTest::useTemporaryHome(home);                                                        \
        AppClass app(argc, argv);                                                                  \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// Core tests need no GUI; widget tests use TOLVAN_WIDGET_TEST_MAIN from their own header.
#define TOLVAN_TEST_MAIN(TestObject) TOLVAN_TEST_MAIN_IMPL(TestObject, QCoreApplication)
