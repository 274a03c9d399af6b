#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Providers/FileKeyStore.h"
#include "WexaCore/Providers/KeyStore.h"
#include "WexaCore/Providers/MemoryKeyStore.h"
#include "WexaCore/Providers/ProviderError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 0777);
}

QJsonObject contents(const QString &path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}

} // namespace

class KeyStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesPrivatelyAndKeepsForeignMembers()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("data/Tolvan"));
        const QString path = folder + QStringLiteral("/provider-keys.json");
        FileKeyStore store(path);
        QVERIFY(!QFileInfo::exists(folder));
        store.save(QStringLiteral("  sk-abc123\n"), Provider::openai);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(store.key(Provider::openai), QStringLiteral("sk-abc123"));

        // Another program adds a member of its own and widens the mode: the store sees the
        // change at once, writes the member back untouched and narrows the file again.
        QJsonObject edited = contents(path);
        edited.insert(QStringLiteral("future-provider"), QStringLiteral("xyz"));
        QVERIFY(TestFiles::write(path, QJsonDocument(edited).toJson(QJsonDocument::Compact)));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        store.save(QStringLiteral("ant-key"), Provider::anthropic);
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(contents(path),
            (QJsonObject {
                {"openai", "sk-abc123"}, {"anthropic", "ant-key"}, {"future-provider", "xyz"}}));

        store.save(QStringLiteral(" \n\t"), Provider::openai);
        QCOMPARE(store.key(Provider::openai), std::nullopt);
        QCOMPARE(
            contents(path), (QJsonObject {{"anthropic", "ant-key"}, {"future-provider", "xyz"}}));
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList {QStringLiteral("provider-keys.json")});
    }

    void brokenFilesReadAsNoKeys_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not json") << QByteArray("{\"openai\": ");
        QTest::newRow("an array") << QByteArray("[\"sk\"]");
        QTest::newRow("a value that is not text") << QByteArray("{\"openai\":\"sk\",\"gemini\":5}");
    }

    void brokenFilesReadAsNoKeys()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("provider-keys.json"));
        QVERIFY(TestFiles::write(path, bytes));
        FileKeyStore store(path);
        QCOMPARE(store.key(Provider::openai), std::nullopt);
        store.save(QStringLiteral("g-key"), Provider::gemini);
        QCOMPARE(contents(path), (QJsonObject {{"gemini", "g-key"}}));
    }

    void oddFileIsRefusedAndLeftAsItIs_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe") << true << QStringLiteral("It is not a regular file.");
        QTest::newRow("past the cap")
            << false << QStringLiteral("It is 1048577 bytes, past the limit of 1048576 bytes.");
    }
    void oddFileIsRefusedAndLeftAsItIs()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("provider-keys.json"));
        QVERIFY(pipe ? TestFiles::makeFifo(path)
                     : TestFiles::makeSparse(path, FileKeyStore::maxFile + 1));
        const QDateTime modified = QFileInfo(path).lastModified();

        // A pipe without a writer would hold a blocking reader here until the test times out.
        FileKeyStore store(path);
        QCOMPARE(store.key(Provider::openai), std::nullopt);
        try {
            store.save(QStringLiteral("sk-secret-value-1234"), Provider::openai);
            QFAIL("The key replaced a keys file that was not read.");
        } catch (const ProviderError &error) {
            QCOMPARE(error.detail(),
                QStringLiteral("Cannot read the keys file “%1”. %2 It was left as it is.")
                    .arg(path, reason));
        }
        store.remove(Provider::openai);

        QCOMPARE(
            QDir(home.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
            QStringList {QStringLiteral("provider-keys.json")});
        QCOMPARE(TestFiles::isFifo(path), pipe);
        if (!pipe)
            QCOMPARE(QFileInfo(path).size(), FileKeyStore::maxFile + 1);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }

    void crashBeforeRenameLosesNothing()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("provider-keys.json"));
        FileKeyStore store(path);
        store.save(QStringLiteral("sk-kept"), Provider::openai);
        // What a crash between writing the temporary file and renaming it leaves behind.
        QVERIFY(TestFiles::write(home.filePath(QStringLiteral(".provider-keys.json.tolvan-ab12CD")),
            "{\"openai\":\"sk-ha"));
        QCOMPARE(FileKeyStore(path).key(Provider::openai), QStringLiteral("sk-kept"));
        store.save(QStringLiteral("sk-next"), Provider::grok);
        QCOMPARE(contents(path), (QJsonObject {{"openai", "sk-kept"}, {"grok", "sk-next"}}));
    }

    void removingNothingWritesNothing()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("missing"));
        FileKeyStore store(folder + QStringLiteral("/provider-keys.json"));
        store.remove(Provider::openai);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void unmakeableFolderIsASentenceWithoutTheKey()
    {
        QTemporaryDir home;
        // A folder that cannot be made, whoever runs the test: its parent is a plain file.
        QVERIFY(TestFiles::write(home.filePath(QStringLiteral("plain")), "x"));
        const QString folder = home.filePath(QStringLiteral("plain/Tolvan"));
        FileKeyStore store(folder + QStringLiteral("/provider-keys.json"));
        try {
            store.save(QStringLiteral("sk-secret-value-1234"), Provider::openai);
            QFAIL("The key was saved into a read-only folder.");
        } catch (const ProviderError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("The provider answered 0. Could not write the keys file in ")
                    + folder + QStringLiteral(". Check that the folder is writable."));
            QVERIFY(!error.message().contains(QStringLiteral("secret")));
        }
    }

    void memoryStoreTrims()
    {
        MemoryKeyStore store({{Provider::openai, QStringLiteral("sk-1")}});
        store.save(QStringLiteral("sk-2\n"), Provider::openai);
        QCOMPARE(store.key(Provider::openai), QStringLiteral("sk-2"));
        store.save(QStringLiteral("  "), Provider::openai);
        QCOMPARE(store.key(Provider::openai), std::nullopt);
    }

    void keysAreShownMasked_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("long") << "sk-ant-api03-abcdefgh9f3a" << QString::fromUtf8("sk-…9f3a");
        QTest::newRow("short") << "abc12345" << QString::fromUtf8("••••••••");
        QTest::newRow("empty") << ""
                               << "";
    }

    void keysAreShownMasked()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QCOMPARE(KeyStore::masked(key), shown);
    }
};

TOLVAN_TEST_MAIN(KeyStoreTest)
#include "tst_keystore.moc"
