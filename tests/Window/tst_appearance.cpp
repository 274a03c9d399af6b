// The appearance and accent settings, and the theme kept on them while the application runs.

#include "WidgetTest.h"

#include "App/Theme/Symbols.h"

#include "App/Settings/ThemeSettings.h"
#include "App/Studio/SettingsWriter.h"

#include "App/Theme/Accent.h"
#include "App/Theme/AppearanceSetting.h"
#include "App/Window/SystemScheme.h"
#include "App/Window/ThemeFollower.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the way from a stored setting to the look of the application: a text set in UserDefaults
// reaches ThemeFollower through ThemeSettings, and the follower changes Theme and the
// application's palette. The readings of stored text and of portal values are also tested alone.
// Theme is shared by the whole process, so cleanup() restores the default accent and light
// appearance after each row. The metatypes let both enums stand in data columns.
Q_DECLARE_METATYPE(AppearanceSetting)
Q_DECLARE_METATYPE(Theme::Appearance)

class TestAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after a failed check as well, so a row that stops while dark cannot pass its look on to
    // the next.
    void cleanup()
    {
        Theme::setAccent(Accent::color(Accent::defaultHex()));
        Theme::setAppearance(Theme::Appearance::light);
    }

    void storedTextReadsAsACase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<AppearanceSetting>("expected");
        QTest::newRow("system") << "system" << AppearanceSetting::system;
        QTest::newRow("light") << "light" << AppearanceSetting::light;
        QTest::newRow("dark") << "dark" << AppearanceSetting::dark;
        // Case counts: "Dark" is not "dark", and text that is not recognised means system.
        QTest::newRow("other case") << "Dark" << AppearanceSetting::system;
        QTest::newRow("unknown") << "sepia" << AppearanceSetting::system;
        QTest::newRow("empty") << "" << AppearanceSetting::system;
    }
    void storedTextReadsAsACase()
    {
        QFETCH(QString, stored);
        QFETCH(AppearanceSetting, expected);
        QCOMPARE(AppearanceSettings::fromRaw(stored), expected);
        // The round trip: the text written for a case must read back as that case.
        QCOMPARE(AppearanceSettings::fromRaw(AppearanceSettings::raw(expected)), expected);
        QVERIFY(!Symbols::themeName(AppearanceSettings::icon(expected)).isEmpty());
    }

    void portalValues_data()
    {
        // The expected column holds an optional bool as a number: 1 dark, 0 light, -1 no
        // preference.
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("no preference") << 0u << -1;
        QTest::newRow("prefers dark") << 1u << 1;
        QTest::newRow("prefers light") << 2u << 0;
        QTest::newRow("unknown") << 7u << -1;
    }
    void portalValues()
    {
        QFETCH(uint, value);
        QFETCH(int, expected);
        const std::optional<bool> dark = SystemScheme::fromPortal(value);
        QCOMPARE(dark ? int(*dark) : -1, expected);
    }

    void themeFollowsTheSettings_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<Theme::Appearance>("expected");
        QTest::addColumn<QRgb>("expectedAccent");
        // Expected where the stored accent is missing or unreadable.
        const QRgb themeAccent = 0xC55100;
        // No portal answers here and the platform starts light, so system means light.
        QTest::newRow("system") << "system"
                                << "#1A9951" << Theme::Appearance::light << QRgb(0x1A9951);
        QTest::newRow("dark, accent in lower case with blanks")
            << "dark"
            << "  #3a6fd8 " << Theme::Appearance::dark << QRgb(0x3A6FD8);
        QTest::newRow("light, five digits") << "light"
                                            << "#1A995" << Theme::Appearance::light << themeAccent;
        QTest::newRow("unknown appearance, no accent")
            << "night" << QString() << Theme::Appearance::light << themeAccent;
    }
    void themeFollowsTheSettings()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, accent);
        QFETCH(Theme::Appearance, expected);
        QFETCH(QRgb, expectedAccent);
        QTemporaryDir folder;
        // The standard domain, but kept in the temporary folder, so each row starts without stored
        // settings.
        UserDefaults defaults(UserDefaults::standardDomain, folder.path());
        SystemScheme scheme;
        SettingsWriter writer(&defaults);
        ThemeSettings settings(writer);
        // Declared last and so destroyed first, before the settings and scheme it was given.
        ThemeFollower follower(settings, scheme);
        QCOMPARE(Theme::appearance(), Theme::Appearance::light);
        // Set while the application runs, as the settings window does.
        defaults.setString(QStringLiteral("appearance"), appearance);
        // A null accent is not stored at all, which tests an absent key and not an empty text.
        if (!accent.isNull())
            defaults.setString(QStringLiteral("accentHex"), accent);
        // Checked without a turn of the event loop, so the change has to take effect within
        // setString().
        QCOMPARE(Theme::appearance(), expected);
        // rgb() sets the alpha byte, which the expected values leave out: 0xFF1A9951 becomes
        // 0x1A9951.
        QCOMPARE(Theme::accent().rgb() & 0xFFFFFF, expectedAccent);
        QCOMPARE(
            QApplication::palette().color(QPalette::Window).rgb(), QColor(Theme::Colors::bg).rgb());
        QCOMPARE(
            QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF, expectedAccent);
        // Handing the choice back to the desktop takes its scheme again.
        defaults.setString(QStringLiteral("appearance"), QStringLiteral("system"));
        QCOMPARE(Theme::appearance(), Theme::Appearance::light);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
