// The install identifier: kept when the file holds one, made and stored owner-only otherwise.

#include "WexaCore/Usage/InstallID.h"

#include "TolvanTest.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Runs InstallID::load on good, damaged and absent files and judges it by the text returned, the
// bytes left on disk and, for a newly made file, its mode. An empty `kept` column marks content
// that must be replaced, so one test body covers both outcomes. Each case has its own temporary
// folder, and loading the same path twice tells a stored identifier from one made just for that
// call.
const QByteArray sample = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Checks the form only, since a new identifier cannot be predicted; capitals fail, so a made one
// must be in lower case.
bool isMadeId(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return form.match(text).hasMatch();
}

// The mask drops the file type bits and keeps the permissions; -1, which equals no mode, stands
// for a file that cannot be examined.
int modeOf(const QString &file)
{
    struct stat status;
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

QByteArray contents(const QString &file)
{
    QFile reading(file);
    return reading.open(QIODevice::ReadOnly) ? reading.readAll() : QByteArray("(none)");
}

} // namespace

class InstallIDTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOrReplaces_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("kept");
        const QString lower = QString::fromLatin1(sample).toLower();
        QTest::newRow("upper case and a line end") << (sample + '\n') << lower;
        QTest::newRow("lower case") << sample.toLower() << lower;
        // 46 + 36 + 46 = 128 bytes, still read with the blanks trimmed; one blank more in the next
        // row and the same identifier is replaced.
        QTest::newRow("padded to 128 bytes")
            << (QByteArray(46, ' ') + sample + QByteArray(46, ' ')) << lower;
        QTest::newRow("129 bytes")
            << (QByteArray(47, ' ') + sample + QByteArray(46, ' ')) << QString();
        QTest::newRow("a word") << QByteArray("hello") << QString();
        QTest::newRow("in braces") << ('{' + sample + '}') << QString();
        QTest::newRow("not hexadecimal")
            << QByteArray("6F9619FF-8B86-D011-B42D-00C04FC964FG") << QString();
        // The byte 0xff occurs nowhere in valid UTF-8.
        QTest::newRow("not UTF-8") << (sample + "\xff") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void readsOrReplaces()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, kept);
        QTemporaryDir folder;
        const QString file = folder.path() + QStringLiteral("/install-id");
        QFile writing(file);
        QVERIFY(writing.open(QIODevice::WriteOnly));
        writing.write(stored);
        // Closing flushes the bytes, so load() finds them in the file.
        writing.close();
        const QString id = InstallID::load(file);
        if (!kept.isEmpty()) {
            QCOMPARE(id, kept);
            // A good file is read, never rewritten.
            QCOMPARE(contents(file), stored);
            return;
        }
        QVERIFY2(isMadeId(id), qPrintable(id));
        QCOMPARE(contents(file), id.toUtf8());
        QCOMPARE(InstallID::load(file), id);
    }

    void madeOwnerOnlyInMissingFolders()
    {
        QTemporaryDir folder;
        const QString file = folder.path() + QStringLiteral("/support/Tolvan/install-id");
        const QString id = InstallID::load(file);
        QVERIFY2(isMadeId(id), qPrintable(id));
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(InstallID::load(file), id);
    }

    void aFolderThatCannotBeMadeStillGivesAnId()
    {
        QTemporaryDir folder;
        // A regular file stands where the folder would have to be, so making it fails whatever
        // rights the user has.
        const QString blocker = folder.path() + QStringLiteral("/file");
        QFile writing(blocker);
        QVERIFY(writing.open(QIODevice::WriteOnly));
        writing.close();
        const QString file = blocker + QStringLiteral("/install-id");
        const QString first = InstallID::load(file);
        QVERIFY(isMadeId(first));
        QVERIFY(!QFile::exists(file));
        // Nothing could be stored, so each call makes a new identifier.
        QVERIFY(InstallID::load(file) != first);
    }
};

TOLVAN_TEST_MAIN(InstallIDTest)
#include "tst_installid.moc"
