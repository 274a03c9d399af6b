/*
 * Drives the agent tools screenshot, read_image and status against a test world and checks the
 * text, the picture and the error that come back. Rows from the _data methods feed the tests of
 * the same name. The tests go through withImage, which waits for the asynchronous call, and then
 * send the same request through the world's plain call to show that both routes give the same
 * text. Attached pictures are judged by decoding their base64 and reading the size. A World is
 * built anew for each row, so files and recorded host calls do not carry over.
 */
#include "AgentFixture.h"

#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Support/Json.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

using namespace AgentFixture;

namespace {

// Reads the size from the attached bytes themselves, so a match also proves that the base64
// decodes to a picture Qt recognises. Bytes that are no picture give an invalid QSize, which
// matches none of the sizes expected here.
QSize sizeOf(const ToolImage &image)
{
    QByteArray bytes = QByteArray::fromBase64(image.base64.toLatin1());
    // The buffer points at bytes and takes no copy, so bytes must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

struct Pictured
{
    std::optional<ToolAnswer> answer;
    QString error;
};

// Blocks until the tool has answered or failed. Placeholders such as $LIB in the arguments are
// expanded first, so table rows can name paths inside a folder known only at run time.
Pictured withImage(World &world, const QString &name, const QString &arguments)
{
    const Settled<ToolAnswer> settled = QCoro::waitFor(settle(AgentTools::callWithImage(
        name, AgentTools::arguments(world.expand(arguments)), world.host.get(), {})));
    return {settled.value, settled.error};
}

} // namespace

// The agent's eyes: rendered previews and picture files of the project, text and picture.
class PictureToolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenshots_data()
    {
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("error");
        QTest::newRow("iso when omitted") << true << "{}"
                                          << "iso"
                                          << "";
        QTest::newRow("a named view") << true << R"({"view":"top"})"
                                      << "top"
                                      << "";
        // A view of the wrong JSON type counts as omitted and falls back to iso; a text that names
        // no view is an error instead.
        QTest::newRow("iso for a view that is no text") << true << R"({"view":3})"
                                                        << "iso"
                                                        << "";
        QTest::newRow("views are case-sensitive")
            << true << R"({"view":"ISO"})"
            << ""
            << "ISO is not a view. Use top, front, side or iso.";
        QTest::newRow("the empty view") << true << R"({"view":""})"
                                        << ""
                                        << " is not a view. Use top, front, side or iso.";
        // The view column is still iso here: the host is asked for the preview and the failure
        // comes after that. Rows with a bad view leave the column empty because the host must not
        // be asked at all.
        QTest::newRow("nothing built") << false << "{}"
                                       << "iso"
                                       << "Nothing is built yet. Call build first.";
    }

    void screenshots()
    {
        QFETCH(bool, built);
        QFETCH(QString, arguments);
        QFETCH(QString, view);
        QFETCH(QString, error);

        World world;
        world.open(world.box);
        if (built)
            world.host->built = QList<double> {20, 20, 10};
        const QString text = QStringLiteral(R"({"note":"The rendered preview is attached to this )"
                                            R"(answer. Compare it with the brief and say what to )"
                                            R"(change.","view":")")
            + view + QStringLiteral(R"("})");

        const Pictured pictured = withImage(world, QStringLiteral("screenshot"), arguments);
        QCOMPARE(pictured.error, error);
        const QStringList rendered
            = view.isEmpty() ? QStringList {} : QStringList {"previewImage " + view};
        // Checked before the plain call below, which runs the same tool on the same host.
        QCOMPARE(world.host->calls, rendered);
        // Only rows without an error have an answer to look into. A failed QCOMPARE above returns
        // from the test, so the optional is not dereferenced after an unexpected error.
        if (error.isEmpty()) {
            QCOMPARE(pictured.answer->text, text);
            QVERIFY(pictured.answer->image);
            QCOMPARE(pictured.answer->image->path, QStringLiteral("preview"));
            QCOMPARE(pictured.answer->image->mimeType, QStringLiteral("image/jpeg"));
            QCOMPARE(sizeOf(*pictured.answer->image), QSize(64, 48));
        }
        // The dispatcher answers the same text, without the picture.
        const Outcome plain = world.call(QStringLiteral("screenshot"), arguments);
        QCOMPARE(plain.error, error);
        QCOMPARE(plain.text, error.isEmpty() ? text : QString());
    }

    void pictureFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QSize>("size");
        // The longer side comes down to 1400 and the other follows, with the fraction dropped:
        // 1000 * 1400 / 3000 = 466.67 gives 466. The result is compared as text, so the order of
        // the keys and the two decimals of sent_megabytes matter too.
        QTest::newRow("a wide photo is scaled to 1400")
            << "pics/wide.png"
            << R"({"height":466,"note":"The picture is attached to this answer. Look at it; do not guess.","path":"$LIB/Box/pics/wide.png","sent_megabytes":"0.01","width":1400})"
            << "" << QSize(1400, 466);
        // Given as an absolute path, and not enlarged: 1400 is an upper bound, not a target.
        QTest::newRow("a small picture keeps its size")
            << "$LIB/Box/pics/small.png"
            << R"({"height":30,"note":"The picture is attached to this answer. Look at it; do not guess.","path":"$LIB/Box/pics/small.png","sent_megabytes":"0.00","width":40})"
            << "" << QSize(40, 30);
        QTest::newRow("a folder") << "pics"
                                  << ""
                                  << "pics is not there. Call list_files." << QSize();
        QTest::newRow("a missing file") << "pics/none.png"
                                        << ""
                                        << "none.png is not there. Call list_files." << QSize();
        QTest::newRow("a text file")
            << "README.md"
            << ""
            << "README.md is not an image Tolvan can read (JPEG, PNG, HEIC, TIFF)." << QSize();
        // The expected message is the one for failed decoding, not the one the text file gets, so
        // the file has to be recognised as an image first.
        QTest::newRow("a small file claiming a vast picture is refused")
            << "pics/vast-claim.png"
            << ""
            << "vast-claim.png could not be decoded. Try exporting it again as JPEG." << QSize();
        // The project boundary is reported ahead of the file type, although a .scad is no picture
        // either. The message repeats the path as given, where the missing-file row shows just the
        // last part.
        QTest::newRow("a picture outside the project")
            << "../loose.scad"
            << ""
            << "../loose.scad is outside $LIB/Box. The file tools stay in the project." << QSize();
    }

    void pictureFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QFETCH(QSize, size);

        World world;
        world.open(world.box);
        const QString pics = world.lib + QStringLiteral("/Box/pics/");
        QDir().mkpath(pics);
        QImage wide(3000, 1000, QImage::Format_RGB32);
        // A flat colour compresses well. Another fill or size can shift the sent_megabytes figures
        // in the table.
        wide.fill(Qt::white);
        wide.save(pics + QStringLiteral("wide.png"));
        QImage small(40, 30, QImage::Format_RGB32);
        small.fill(Qt::red);
        small.save(pics + QStringLiteral("small.png"));
        QFile::copy(QStringLiteral(TOLVAN_FIXTURES "/Agent/vast-claim.png"),
            pics + QStringLiteral("vast-claim.png"));

        // The path goes into the JSON unescaped, so rows must keep quotes and backslashes out of
        // it.
        const QString arguments = QStringLiteral(R"({"path":")") + path + QStringLiteral(R"("})");
        const Pictured pictured = withImage(world, QStringLiteral("read_image"), arguments);
        QCOMPARE(pictured.error, world.expand(error));
        if (!error.isEmpty())
            return;
        QCOMPARE(pictured.answer->text, world.expand(result));
        // The answer carries the absolute path, whether the row gave a relative or an absolute
        // one.
        QCOMPARE(pictured.answer->image->path,
            world.lib + QStringLiteral("/Box/pics/") + QFileInfo(path).fileName());
        QCOMPARE(sizeOf(*pictured.answer->image), size);
        QCOMPARE(world.call(QStringLiteral("read_image"), arguments).text, pictured.answer->text);
    }

    void otherToolsAttachNothing()
    {
        World world;
        // No project is opened here; status still answers, and the picture route hands back its
        // text with no image.
        const Pictured pictured = withImage(world, QStringLiteral("status"), QStringLiteral("{}"));
        QCOMPARE(
            pictured.answer->text, world.call(QStringLiteral("status"), QStringLiteral("{}")).text);
        QVERIFY(!pictured.answer->image);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the .moc file has to be included below for its
// meta-object code to be built.
TOLVAN_TEST_MAIN(PictureToolsTest)
#include "tst_picturetools.moc"
