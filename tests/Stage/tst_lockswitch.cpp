// The open script's lock switch on the stage: beside the preview switch while a script is open,
// showing the window model's editing switch and flipping it, with the values file beside the
// real script read back after each click.

#include "StageFixture.h"
#include "TestFiles.h"
#include "WidgetTest.h"

#include "App/Stage/LockSwitch.h"
#include "App/Stage/PreviewSwitch.h"
#include "App/Stage/Stage.h"

#include "WexaCore/Scripts/ScriptSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

using StudioTest::Home;

Q_DECLARE_METATYPE(Theme::Appearance)

namespace {

QJsonValue storedEditable(const QString &script)
{
    return QJsonDocument::fromJson(Home::contents(ScriptSettings::url(script)))
        .object()
        .value(QStringLiteral("editable"));
}

QString shotName(const char *state)
{
    return QStringLiteral("stage-lockswitch-%1-%2")
        .arg(QLatin1String(state),
            Theme::appearance() == Theme::Appearance::dark ? QLatin1String("dark")
                                                           : QLatin1String("light"));
}

} // namespace

class LockSwitchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Home> m_home;
    std::unique_ptr<Studio> m_studio;
    QString m_script;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<Home>();
        m_home->skipSamples();
        m_script = m_home->project(QStringLiteral("Box"), StudioTest::boxScript());
        m_studio = m_home->start();
        QVERIFY(StudioTest::started(*m_studio));
        QVERIFY(StudioTest::opened(*m_studio, m_script));
    }

    void cleanup()
    {
        Theme::setAppearance(Theme::Appearance::light);
        m_studio.reset();
        m_home.reset();
    }

    // Each state as the switch shows it, and two clicks that come back to the first one,
    // each written to the values file at once.
    void clickingFlipsAndStores_data() { WidgetTest::appearanceRows(); }

    void clickingFlipsAndStores()
    {
        QFETCH(Theme::Appearance, appearance);
        Theme::setAppearance(appearance);
        Stage stage(m_studio->scriptModel(), m_studio->builds(), m_studio->stageTools(),
            m_studio->stagePaint(), m_studio->services(), m_studio->exports(),
            [&] { return m_studio->openscad().missing(); });
        stage.resize(900, 600);
        QVERIFY(WidgetTest::activate(stage));
        LockSwitch *lock = stage.lockSwitch();
        QVERIFY(lock && lock->isVisible());
        // In a row with the preview switch, before it.
        PreviewSwitch *preview = stage.previewSwitch();
        QCOMPARE(lock->mapTo(&stage, lock->rect().center()).y(),
            preview->mapTo(&stage, preview->rect().center()).y());
        QVERIFY(lock->mapTo(&stage, QPoint(lock->width(), 0)).x()
            <= preview->mapTo(&stage, QPoint(0, 0)).x());
        QCOMPARE(lock->accessibleName(), QStringLiteral("Script editing"));

        ScriptModel &model = m_studio->scriptModel();
        QSignalSpy written(&m_studio->parameters(), &ScriptParameters::settingsWritten);
        struct Shown
        {
            const char *state;
            bool writable;
            QString text;
            QString symbol;
            PillFace::Colours colours;
            QString help;
        };
        using namespace Theme::Colors;
        const Shown readOnly {"readonly", false, QStringLiteral("Read only"),
            QStringLiteral("lock.fill"), {warningText, warningSubtle, warningText},
            QStringLiteral("The script cannot be typed into, and the agent asks before it "
                           "writes. Values still change the model. Click to allow editing.")};
        const Shown writable {"writable", true, QStringLiteral("Writable"),
            QStringLiteral("lock.open"), {textMuted, surface, borderSubtle},
            QStringLiteral("The script can be typed into and the agent may rewrite it. Click to "
                           "make it read only.")};
        const QList<Shown> states {readOnly, writable, readOnly};
        for (int step = 0; step < states.size(); ++step) {
            const Shown &shown = states.at(step);
            if (step > 0) {
                QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
                QCOMPARE(written.size(), step);
                QCOMPARE(storedEditable(m_script), QJsonValue(shown.writable));
            }
            QCOMPARE(model.editingAllowed(), shown.writable);
            QCOMPARE(lock->text(), shown.text);
            QCOMPARE(lock->face().symbol, shown.symbol);
            const PillFace::Colours colours = lock->face().colours();
            QCOMPARE(colours.text, shown.colours.text);
            QCOMPARE(colours.fill, shown.colours.fill);
            QCOMPARE(colours.outline, shown.colours.outline);
            QCOMPARE(lock->toolTip(), shown.help);
            QCOMPARE(lock->accessibleDescription(),
                shown.writable ? QStringLiteral("writable") : QStringLiteral("read only"));
            if (step < 2)
                QVERIFY(WidgetTest::screenshot(*lock->parentWidget(), shotName(shown.state)));
        }
        // The margin around the face takes no clicks.
        QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(written.size(), 2);
        QVERIFY(!model.editingAllowed());

        // Without a script there is no switch.
        m_studio->closeScript();
        QVERIFY(!lock->isVisibleTo(&stage));
    }

    // A values file that cannot be written: the switch still shows the new state and the window
    // model's source error line says why.
    void aFailedWriteIsReported()
    {
        LockSwitch lock(m_studio->scriptModel());
        QVERIFY(WidgetTest::activate(lock));
        // A link planted in the values file's place is never written through.
        const QString elsewhere = m_home->path(QStringLiteral("elsewhere.json"));
        QVERIFY(TestFiles::write(elsewhere, "{}"));
        QVERIFY(QFile::link(elsewhere, ScriptSettings::url(m_script)));
        QTest::mouseClick(&lock, Qt::LeftButton, {}, lock.rect().center());
        QVERIFY(m_studio->scriptModel().editingAllowed());
        QCOMPARE(lock.text(), QStringLiteral("Writable"));
        const std::optional<QString> error = m_studio->scriptModel().sourceError();
        QVERIFY(error);
        QVERIFY2(error->startsWith(
                     QStringLiteral("Could not write main.values.json beside the script: ")),
            qPrintable(*error));
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("{}"));
    }
};

TOLVAN_WIDGET_TEST_MAIN(LockSwitchTest)
#include "tst_lockswitch.moc"
