#pragma once

// The main function of the window tests: a QApplication on the Fusion style with the bundled
// font, in a temporary home, and the place their screenshots go.

#include "TolvanTest.h"

#include "App/Window/BundledFont.h"
#include "App/Window/Symbols.h"
#include "App/Window/Theme.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QWidget>

namespace WindowTest {

// Writes the widget's picture to <build>/.../screenshots/<name>.png for a person to look at.
inline bool screenshot(QWidget &widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace WindowTest

#define TOLVAN_WIDGET_TEST_MAIN(TestObject)                                                        \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        if (!home.isValid())                                                                       \
            return 2;                                                                              \
        TolvanTest::useTemporaryHome(home);                                                        \
        QApplication app(argc, argv);                                                              \
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));                   \
        BundledFont::registerFonts();                                                              \
        Theme::setAppearance(Theme::Appearance::light);                                            \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
