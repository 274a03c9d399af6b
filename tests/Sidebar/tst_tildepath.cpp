/*
 * Checks that TildePath::shortened replaces a leading home directory with "~" and leaves other
 * paths as they are. Qt Test pairs the _data slot with the test slot by name and calls the test
 * once per row, so a new case needs just another row.
 */
#include "TolvanTest.h"

#include "App/Sidebar/TildePath.h"

#include <QTest>

class TestTildePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortened_data();
    void shortened();
};

void TestTildePath::shortened_data()
{
    // Names and types here must match the QFETCH calls in shortened(), which look columns up at
    // run time.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");
    QTest::newRow("home itself") << "/home/ann"
                                 << "/home/ann"
                                 << "~";
    QTest::newRow("home with a trailing slash") << "/home/ann/"
                                                << "/home/ann"
                                                << "~";
    QTest::newRow("inside home") << "/home/ann/Documents/Tolvan"
                                 << "/home/ann"
                                 << "~/Documents/Tolvan";
    QTest::newRow("home given with a trailing slash") << "/home/ann/Models"
                                                      << "/home/ann/"
                                                      << "~/Models";
    // A plain prefix match would give "~2/Models", so the match has to end at a path separator.
    QTest::newRow("a sibling sharing the home's letters") << "/home/ann2/Models"
                                                          << "/home/ann"
                                                          << "/home/ann2/Models";
    QTest::newRow("a longer name beside home") << "/home/annex"
                                               << "/home/ann"
                                               << "/home/annex";
    QTest::newRow("outside home") << "/media/disk/Models"
                                  << "/home/ann"
                                  << "/media/disk/Models";
    QTest::newRow("the home's parent") << "/home"
                                       << "/home/ann"
                                       << "/home";
    // Every absolute path starts with "/", so accepting it as home would put a tilde on this one.
    QTest::newRow("root as home shortens nothing") << "/srv/models"
                                                   << "/"
                                                   << "/srv/models";
    QTest::newRow("no home") << "/srv/models"
                             << ""
                             << "/srv/models";
}

void TestTildePath::shortened()
{
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QCOMPARE(TildePath::shortened(path, home), expected);
}

// Q_OBJECT is used in a .cpp file, so the moc output has to be included below for the class to
// link.
TOLVAN_TEST_MAIN(TestTildePath)
#include "tst_tildepath.moc"
