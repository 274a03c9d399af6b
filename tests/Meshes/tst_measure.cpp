#include "TolvanTest.h"

#include "WexaCore/Meshes/Measure.h"

#include <cmath>
#include <numbers>

class MeasureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void between_data()
    {
        QTest::addColumn<MeasurePoint>("a");
        QTest::addColumn<MeasurePoint>("b");
        QTest::addColumn<double>("millimetres");
        QTest::addColumn<bool>("planes");
        const float tilt = float(10 * std::numbers::pi / 180);
        // Opposite sides of a 20 mm cube, clicked at different spots; the normal is not unit
        // length.
        QTest::newRow("parallel faces")
            << MeasurePoint({0, 3, 4}, {-5, 0, 0}, PickKind::face)
            << MeasurePoint({20, 17, 1}, {1, 0, 0}, PickKind::face) << 20.0 << true;
        QTest::newRow("faces 10 degrees apart")
            << MeasurePoint({0, 0, 0}, {1, 0, 0}, PickKind::face)
            << MeasurePoint({3, 4, 0}, {std::cos(tilt), std::sin(tilt), 0}, PickKind::face) << 5.0
            << false;
        QTest::newRow("face and edge")
            << MeasurePoint({0, 0, 0}, {1, 0, 0}, PickKind::face)
            << MeasurePoint({3, 4, 0}, {1, 0, 0}, PickKind::edge) << 5.0 << false;
        QTest::newRow("same spot")
            << MeasurePoint({1, 1, 1}, {0, 0, 1}, PickKind::point)
            << MeasurePoint({1, 1, 1}, {0, 0, 1}, PickKind::point) << 0.0 << false;
        QTest::newRow("zero normals are never parallel")
            << MeasurePoint({0, 0, 0}, {0, 0, 0}, PickKind::face)
            << MeasurePoint({0, 3, 4}, {0, 0, 0}, PickKind::face) << 5.0 << false;
    }

    void between()
    {
        QFETCH(MeasurePoint, a);
        QFETCH(MeasurePoint, b);
        QFETCH(double, millimetres);
        QFETCH(bool, planes);
        const MeasureResult result = Measure::between(a, b);
        QVERIFY2(std::fabs(result.millimetres - millimetres) < 1e-5,
            qPrintable(QString::number(result.millimetres)));
        QCOMPARE(result.planes, planes);
        QCOMPARE(result.a, a.kind);
        QCOMPARE(result.b, b.kind);
    }

    void format_data()
    {
        QTest::addColumn<double>("millimetres");
        QTest::addColumn<MeasureUnit>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("mm") << 15.0 << MeasureUnit::millimetres << QStringLiteral("15.0 mm");
        QTest::newRow("cm") << 15.0 << MeasureUnit::centimetres << QStringLiteral("1.50 cm");
        QTest::newRow("rounded mm")
            << 12.34 << MeasureUnit::millimetres << QStringLiteral("12.3 mm");
        QTest::newRow("rounded cm")
            << 12.34 << MeasureUnit::centimetres << QStringLiteral("1.23 cm");
    }

    void format()
    {
        QFETCH(double, millimetres);
        QFETCH(MeasureUnit, unit);
        QFETCH(QString, text);
        // A comma locale must not change the decimal point.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(Measure::format(millimetres, unit), text);
    }

    void textValues()
    {
        QCOMPARE(MeasureUnits::fromText(QStringLiteral("centimetres")), MeasureUnit::centimetres);
        QVERIFY(!MeasureUnits::fromText(QStringLiteral("inches")));
        QCOMPARE(MeasureUnits::label(MeasureUnit::millimetres), QStringLiteral("mm"));
        for (PickKind kind : PickKinds::all())
            QCOMPARE(PickKinds::fromText(PickKinds::text(kind)), kind);
    }
};

TOLVAN_TEST_MAIN(MeasureTest)
#include "tst_measure.moc"
