// The view cube: which face lies under a point, what a click and a drag send to the view
// control, and the highlight that follows the pointer.

#include "WidgetTest.h"

#include "StageViewInput.h"

#include "App/Stage/ViewCube.h"

#include <QAccessible>

using namespace StageViewInput;

class ViewCubeTest : public QObject
{
    Q_OBJECT

private:
    QObject m_receiver;
    QList<ViewControl::Action> m_sent;

    void listen(ViewControl &control)
    {
        m_sent.clear();
        control.setPerform(
            &m_receiver, [this](const ViewControl::Action &action) { m_sent.append(action); });
    }

    QList<QString> facesSent() const
    {
        QList<QString> views;
        for (const ViewControl::Action &action : m_sent) {
            if (const auto *face = std::get_if<ViewControl::Face>(&action))
                views.append(face->view);
        }
        return views;
    }

    QPointF orbitSent() const
    {
        QPointF total;
        for (const ViewControl::Action &action : m_sent) {
            if (const auto *orbit = std::get_if<ViewControl::Orbit>(&action))
                total += QPointF(orbit->x, orbit->y);
        }
        return total;
    }

private Q_SLOTS:
    void faceUnderAPoint_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("view");
        QTest::newRow("middle of the upper rhombus") << QPointF(28, 18.5) << "top";
        QTest::newRow("lower left face") << QPointF(20, 33) << "front";
        QTest::newRow("lower right face") << QPointF(36, 33) << "right";
        QTest::newRow("top left corner of the frame") << QPointF(2, 2) << "";
        QTest::newRow("bottom right corner of the frame") << QPointF(54, 54) << "";
        QTest::newRow("beside the hexagon") << QPointF(28, 50) << "";
    }

    void faceUnderAPoint()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, view);
        const std::optional<ViewCube::Face> face = ViewCube::face(at);
        QCOMPARE(face ? face->view : QString(), view);
    }

    void clicksAndDrags_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QList<QString>>("faces");
        QTest::newRow("click on the top")
            << QPointF(28, 18.5) << QPointF(28, 18.5) << QList<QString> {"top"};
        QTest::newRow("click on the front")
            << QPointF(20, 33) << QPointF(20, 33) << QList<QString> {"front"};
        QTest::newRow("click on the right")
            << QPointF(36, 33) << QPointF(36, 33) << QList<QString> {"right"};
        QTest::newRow("click outside the hexagon")
            << QPointF(2, 2) << QPointF(2, 2) << QList<QString> {};
        QTest::newRow("drag of 3.9 points")
            << QPointF(20, 33) << QPointF(23.9, 33) << QList<QString> {"front"};
        QTest::newRow("drag of 4 points")
            << QPointF(20, 33) << QPointF(24, 33) << QList<QString> {};
        QTest::newRow("drag off the cube")
            << QPointF(28, 18.5) << QPointF(120, 70) << QList<QString> {};
    }

    void clicksAndDrags()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QList<QString>, faces);
        ViewControl control;
        listen(control);
        QWidget host;
        host.resize(200, 200);
        ViewCube cube(&control, &host);
        host.show();
        drag(cube, from, to, 4);
        QCOMPARE(facesSent(), faces);
        // Every step of the travel is sent as an orbit, so the sum is the whole travel.
        const QPointF travel = to - from;
        QVERIFY(std::abs(orbitSent().x() - travel.x()) < 1e-9);
        QVERIFY(std::abs(orbitSent().y() - travel.y()) < 1e-9);
        // A named view comes after the orbit steps of the click's travel.
        if (!faces.isEmpty())
            QVERIFY(std::holds_alternative<ViewControl::Face>(m_sent.last()));
    }

    void highlightFollowsThePointer()
    {
        ViewControl control;
        ViewCube cube(&control);
        cube.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cube));
        QTest::mouseMove(&cube, QPoint(28, 18));
        QCOMPARE(cube.hovered(), std::optional<QString>("top"));
        QVERIFY(WidgetTest::screenshot(cube, QStringLiteral("viewcube-top-hovered")));
        QTest::mouseMove(&cube, QPoint(36, 33));
        QCOMPARE(cube.hovered(), std::optional<QString>("right"));
        QTest::mouseMove(&cube, QPoint(2, 2));
        QCOMPARE(cube.hovered(), std::nullopt);
        QTest::mouseMove(&cube, QPoint(20, 33));
        QCOMPARE(cube.hovered(), std::optional<QString>("front"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&cube, &leave);
        QCOMPARE(cube.hovered(), std::nullopt);
    }

    void withoutAStageViewOnlyHighlights()
    {
        ViewControl control;
        ViewCube cube(&control);
        QVERIFY(!control.canPerform());
        cube.show();
        QTest::mouseMove(&cube, QPoint(28, 18));
        QCOMPARE(cube.hovered(), std::optional<QString>("top"));
        // Nothing to reach; a click must not fail.
        click(cube, QPointF(28, 18));
        {
            QObject gone;
            control.setPerform(&gone, [this](const ViewControl::Action &a) { m_sent.append(a); });
        }
        m_sent.clear();
        click(cube, QPointF(28, 18));
        QVERIFY(m_sent.isEmpty());
    }

    void isAButtonNamedViewCube()
    {
        ViewControl control;
        ViewCube cube(&control);
        cube.show();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&cube);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("View cube"));
    }
};

TOLVAN_WIDGET_TEST_MAIN(ViewCubeTest)

#include "tst_viewcube.moc"
