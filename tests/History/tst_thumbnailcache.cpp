// The strip's thumbnail cache over real files: a picture is read off the main thread once and
// then served from memory, a file rewritten on disk is read again (never shown stale), a missing
// or broken file is no picture, and reads of files no card wants any more are dropped.

#include "WidgetTest.h"

#include "App/History/ThumbnailCache.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

QImage filled(const QColor &colour, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

bool write(const QString &path, const QImage &image)
{
    return image.save(path, "PNG");
}

// The picture once read: waits for the read the first ask starts.
std::optional<QImage> read(ThumbnailCache &cache, const QString &path)
{
    std::optional<QImage> image = cache.image(path);
    if (image)
        return image;
    QSignalSpy ready(&cache, &ThumbnailCache::ready);
    if (!ready.wait(5000))
        return std::nullopt;
    return cache.image(path);
}

} // namespace

class TestThumbnailCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOnceThenServesFromMemory();
    void rereadsAFileRewrittenOnDisk();
    void missingOrBrokenFilesHaveNoPicture();
    void dropsReadsNoCardWants();
    void keepsLargePicturesSmall();
};

void TestThumbnailCache::readsOnceThenServesFromMemory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    QVERIFY(write(path, filled(Qt::red)));
    ThumbnailCache cache;
    QVERIFY(!cache.image(path).has_value());
    const std::optional<QImage> first = read(cache, path);
    QVERIFY(first && !first->isNull());
    QCOMPARE(first->pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(cache.decoded(), 1);
    for (int i = 0; i < 5; ++i)
        QVERIFY(cache.image(path).has_value());
    QCOMPARE(cache.decoded(), 1);
}

void TestThumbnailCache::rereadsAFileRewrittenOnDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    QVERIFY(write(path, filled(Qt::red)));
    ThumbnailCache cache;
    QCOMPARE(read(cache, path)->pixelColor(10, 10), QColor(Qt::red));

    // Painting a build writes its thumbnail again, as soon as a moment later.
    QVERIFY(write(path, filled(Qt::blue, 80)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY2(!cache.image(path).has_value(), "The old picture was served for a rewritten file");
    const std::optional<QImage> again = read(cache, path);
    QVERIFY(again.has_value());
    QCOMPARE(again->pixelColor(10, 10), QColor(Qt::blue));
    QCOMPARE(cache.decoded(), 2);
}

void TestThumbnailCache::missingOrBrokenFilesHaveNoPicture()
{
    QTemporaryDir dir;
    ThumbnailCache cache;
    const std::optional<QImage> missing = cache.image(dir.filePath(QStringLiteral("none.png")));
    QVERIFY(missing.has_value());
    QVERIFY(missing->isNull());

    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const std::optional<QImage> image = read(cache, broken);
    QVERIFY(image.has_value());
    QVERIFY(image->isNull());
}

void TestThumbnailCache::dropsReadsNoCardWants()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 40; ++i) {
        paths.append(dir.filePath(QStringLiteral("%1.png").arg(i)));
        QVERIFY(write(paths.last(), filled(QColor::fromHsv(i * 9, 200, 200))));
    }
    ThumbnailCache cache;
    QSignalSpy ready(&cache, &ThumbnailCache::ready);
    for (const QString &path : paths)
        cache.image(path);
    // The cards scrolled away before the reads ended: only the last one is still in view.
    cache.keepOnly({paths.last()});
    QVERIFY(ready.wait(5000));
    // Every read has come back from the pool and been taken by its task.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.first().first().toString(), paths.last());
    QVERIFY(cache.image(paths.last()).has_value());
    QVERIFY(!cache.image(paths.first()).has_value());
}

void TestThumbnailCache::keepsLargePicturesSmall()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    QVERIFY(write(path, filled(Qt::green, 640)));
    ThumbnailCache cache;
    const std::optional<QImage> image = read(cache, path);
    QVERIFY(image.has_value());
    QCOMPARE(image->width(), ThumbnailCache::decodedSide);
}

TOLVAN_WIDGET_TEST_MAIN(TestThumbnailCache)
#include "tst_thumbnailcache.moc"
