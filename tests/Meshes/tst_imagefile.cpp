#include "TolvanTest.h"

#include "WexaCore/Meshes/ImageFile.h"
#include "WexaCore/Support/ModelError.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <libheif/heif.h>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// A picture with its left half red and its right half blue, so turns can be told apart.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    return image;
}

// The JPEG with an EXIF block whose orientation tag says "turn 90 degrees clockwise to view".
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, count 1
    char value[4] = {char(orientation >> 8), char(orientation & 0xFF), 0, 0};
    tiff += QByteArray(value, 4);
    tiff += QByteArray(4, '\0'); // no further directory
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    char length[2];
    qToBigEndian(quint16(exif.size() + 2), length);
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + QByteArray(length, 2) + exif + jpeg.mid(2);
}

QImage decodedJpeg(const ImageFile::Loaded &loaded)
{
    return QImage::fromData(QByteArray::fromBase64(loaded.image.base64.toLatin1()), "JPEG");
}

QString refusal(const std::function<void()> &work)
{
    try {
        work();
    } catch (const ModelError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class ImageFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

private Q_SLOTS:
    void scalesLargePicturesAndReportsTheirSize()
    {
        const ImageFile::Loaded loaded = ImageFile::load(
            file(QStringLiteral("photo.jpg"), encoded(halves(4000, 3000), "jpeg")));
        QCOMPARE(loaded.width, 4000);
        QCOMPARE(loaded.height, 3000);
        QCOMPARE(decodedJpeg(loaded).size(), QSize(1400, 1050));
        QCOMPARE(loaded.image.mimeType, QStringLiteral("image/jpeg"));
        QVERIFY(loaded.image.path.endsWith(QStringLiteral("/photo.jpg")));

        const ImageFile::Loaded small
            = ImageFile::encode(encoded(halves(500, 400), "png"), QStringLiteral("drawing"));
        QCOMPARE(decodedJpeg(small).size(), QSize(500, 400));
        QCOMPARE(small.image.path, QStringLiteral("drawing"));
    }

    void fitsThinPictures_data()
    {
        QTest::addColumn<QSize>("stated");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("wide and one pixel high") << QSize(2800, 1) << QSize(1400, 1);
        QTest::newRow("tall and one pixel wide") << QSize(1, 2800) << QSize(1, 1400);
        QTest::newRow("thin side rounds to nothing") << QSize(3000, 2) << QSize(1400, 1);
        QTest::newRow("thin side rounds down") << QSize(5, 2000) << QSize(3, 1400);
        QTest::newRow("one pixel") << QSize(1, 1) << QSize(1, 1);
        QTest::newRow("thin and small") << QSize(1400, 1) << QSize(1400, 1);
    }
    void fitsThinPictures()
    {
        QFETCH(QSize, stated);
        QFETCH(QSize, sent);
        const ImageFile::Loaded loaded = ImageFile::load(file(
            QStringLiteral("thin.png"), encoded(halves(stated.width(), stated.height()), "png")));
        QCOMPARE(QSize(loaded.width, loaded.height), stated);
        QCOMPARE(decodedJpeg(loaded).size(), sent);
    }

    void turnsPicturesUpright()
    {
        const QByteArray jpeg = withOrientation(encoded(halves(200, 100), "jpeg"), 6);
        const ImageFile::Loaded loaded = ImageFile::encode(jpeg, QStringLiteral("upright"));
        const QImage image = decodedJpeg(loaded);
        QCOMPARE(image.size(), QSize(100, 200));
        // Turned clockwise, the red left half ends on top.
        QVERIFY(qRed(image.pixel(50, 20)) > 200 && qBlue(image.pixel(50, 180)) > 200);
    }

    void readsHeic()
    {
        if (!heif_have_encoder_for_format(heif_compression_HEVC))
            QSKIP("this libheif has no HEVC encoder to make a test picture with");
        heif_context *context = heif_context_alloc();
        heif_encoder *encoder = nullptr;
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
        heif_image *image = nullptr;
        heif_image_create(1600, 800, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, 1600, 800, 8);
        int stride = 0;
        uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < 800; ++y) {
            for (int x = 0; x < 1600; ++x) {
                uint8_t *p = pixels + y * stride + 3 * x;
                p[0] = x < 800 ? 255 : 0, p[1] = 0, p[2] = x < 800 ? 0 : 255;
            }
        }
        QVERIFY(heif_context_encode_image(context, image, encoder, nullptr, nullptr).code
            == heif_error_Ok);
        const QString path = m_folder.filePath(QStringLiteral("photo.heic"));
        QVERIFY(heif_context_write_to_file(context, QFile::encodeName(path).constData()).code
            == heif_error_Ok);
        heif_image_release(image);
        heif_encoder_release(encoder);
        heif_context_free(context);

        const ImageFile::Loaded loaded = ImageFile::load(path);
        QCOMPARE(QSize(loaded.width, loaded.height), QSize(1600, 800));
        const QImage jpeg = decodedJpeg(loaded);
        QCOMPARE(jpeg.size(), QSize(1400, 700));
        QVERIFY(qRed(jpeg.pixel(100, 350)) > 200 && qBlue(jpeg.pixel(1300, 350)) > 200);
    }

    // A file of a few bytes that claims a picture of 50,000 × 50,000 pixels is refused without
    // the decoder allocating for it.
    void refusesAHugeDeclaredPicture()
    {
        QByteArray png = encoded(halves(2, 2), "png");
        qToBigEndian(quint32(50000), png.data() + 16);
        qToBigEndian(quint32(50000), png.data() + 20);
        qToBigEndian(quint32(crc32Of(png.mid(12, 17))), png.data() + 29);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(refusal([&] { ImageFile::encode(png, QStringLiteral("bomb")); }),
            QStringLiteral("bomb could not be decoded. Try exporting it again as JPEG."));
        QVERIFY(timer.elapsed() < 5000);
    }

    void refusals()
    {
        const QByteArray jpeg = encoded(halves(64, 64), "jpeg");
        QCOMPARE(refusal([&] { ImageFile::load(file(QStringLiteral("empty.png"), {})); }),
            QStringLiteral("empty.png is empty, so there is nothing to look at."));
        QCOMPARE(refusal([&] { ImageFile::load(m_folder.filePath(QStringLiteral("gone.png"))); }),
            QStringLiteral("gone.png is empty, so there is nothing to look at."));
        QCOMPARE(
            refusal([&] { ImageFile::load(file(QStringLiteral("notes.jpg"), "just text\n")); }),
            QStringLiteral("notes.jpg is not an image Tolvan can read (JPEG, PNG, HEIC, TIFF)."));
        QCOMPARE(refusal([&] { ImageFile::encode("just text\n", QStringLiteral("the paste")); }),
            QStringLiteral("the paste is not an image Tolvan can read."));
        // JPEG readers stop at the end-of-image marker, so padding keeps it a picture.
        const QByteArray atCap = jpeg + QByteArray(ImageFile::fileCap - jpeg.size(), '\0');
        QCOMPARE(
            refusal([&] { ImageFile::load(file(QStringLiteral("cap.jpg"), atCap)); }), QString());
        QCOMPARE(refusal([&] { ImageFile::load(file(QStringLiteral("over.jpg"), atCap + 'x')); }),
            QStringLiteral("over.jpg is 30 MB. Pictures over 30 MB are not read."));
    }

    void toolImage()
    {
        const ToolImage image {
            QStringLiteral("image/jpeg"), QStringLiteral("AAAABBBB"), QStringLiteral("p")};
        QCOMPARE(image.dataURL(), QStringLiteral("data:image/jpeg;base64,AAAABBBB"));
        QCOMPARE(image.megabytes(), 0.000006);
        QCOMPARE(ToolImage::fromJson(image.toJson()), image);
        QJsonObject partial = image.toJson();
        partial.remove(QStringLiteral("path"));
        QVERIFY(!ToolImage::fromJson(partial));
    }

private:
    static quint32 crc32Of(const QByteArray &bytes)
    {
        quint32 crc = 0xFFFFFFFF;
        for (char c : bytes) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        return ~crc;
    }
};

TOLVAN_TEST_MAIN(ImageFileTest)
#include "tst_imagefile.moc"
