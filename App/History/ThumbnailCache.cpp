/*
 * Serves thumbnails from memory and reads the others on the thread pool. image() stamps the file,
 * answers from m_entries if the stamp still matches, and otherwise records a read in m_pending and
 * starts load(). When the decoding is done, load() resumes, moves the path from m_pending to
 * m_entries, trims and emits ready(). A cancelled flag marks a read whose result must be dropped.
 */
#include "App/History/ThumbnailCache.h"

#include "WexaCore/Support/OffThread.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <algorithm>

ThumbnailCache::ThumbnailCache(QObject *parent)
    : QObject(parent)
{ }

ThumbnailCache::~ThumbnailCache()
{
    for (const Pending &pending : std::as_const(m_pending))
        pending.flag->cancel();
}

ThumbnailCache::Stamp ThumbnailCache::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.lastModified(), info.size()};
}

std::optional<QImage> ThumbnailCache::image(const QString &path)
{
    const Stamp stamp = stampOf(path);
    // A size of -1 stands for no file. The null image is a final answer, unlike nullopt, which
    // means the picture is not here yet.
    if (stamp.size < 0)
        return QImage();
    const auto entry = m_entries.find(path);
    if (entry != m_entries.end() && entry->stamp == stamp) {
        entry->used = ++m_clock;
        return entry->image;
    }
    const auto pending = m_pending.constFind(path);
    if (pending != m_pending.cend() && pending->stamp == stamp)
        return std::nullopt;
    // The file changed during its read, so the old read is cancelled and its record replaced by
    // the insert below.
    if (pending != m_pending.cend())
        pending->flag->cancel();
    auto flag = CancelFlag::make();
    m_pending.insert(path, {stamp, flag});
    load(path, stamp, flag);
    return std::nullopt;
}

std::optional<QImage> ThumbnailCache::cached(const QString &path)
{
    const Stamp stamp = stampOf(path);
    if (stamp.size < 0)
        return QImage();
    const auto entry = m_entries.find(path);
    if (entry == m_entries.end() || entry->stamp != stamp)
        return std::nullopt;
    entry->used = ++m_clock;
    return entry->image;
}

void ThumbnailCache::keepOnly(const QSet<QString> &paths)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (paths.contains(it.key())) {
            ++it;
            continue;
        }
        it->flag->cancel();
        it = m_pending.erase(it);
    }
}

ThumbnailCache::Read ThumbnailCache::decode(
    const QString &path, const std::shared_ptr<CancelFlag> &flag)
{
    if (flag->isCancelled())
        return {};
    QImageReader reader(path);
    // A thumbnail is small; a file claiming more is not one of ours.
    reader.setAllocationLimit(64);
    const QSize size = reader.size();
    // Only larger pictures are scaled, keeping their shape: 1024 by 512 is decoded at 256 by 128.
    if (size.isValid() && std::max(size.width(), size.height()) > decodedSide)
        reader.setScaledSize(size.scaled(decodedSide, decodedSide, Qt::KeepAspectRatio));
    return {true, reader.read()};
}

QCoro::Task<> ThumbnailCache::load(QString path, Stamp stamp, std::shared_ptr<CancelFlag> flag)
{
    QPointer<ThumbnailCache> self(this);
    auto reading = OffThread::run([path, flag] { return decode(path, flag); });
    const Read read = co_await std::move(reading);
    // The cache may be gone after the wait, so self is tested before any member is touched. A
    // cancelled read must also leave m_pending alone, where the path may now belong to a newer
    // read.
    if (!self || flag->isCancelled())
        co_return;
    m_pending.remove(path);
    if (!read.decoded)
        co_return;
    ++m_decoded;
    // A failed decode is stored too, as a null image, so the file is not read again until its
    // stamp changes.
    m_entries.insert(path, {stamp, read.image, ++m_clock});
    trim();
    Q_EMIT ready(path);
}

void ThumbnailCache::trim()
{
    if (m_entries.size() <= capacity)
        return;
    QList<quint64> uses;
    uses.reserve(m_entries.size());
    for (const Entry &entry : std::as_const(m_entries))
        uses.append(entry.used);
    // With 301 entries the cut is at index 1, the second oldest use, so only the oldest entry
    // falls below it. Each use takes a new clock value, so there are no ties and exactly
    // `capacity` entries remain.
    const auto cut = uses.begin() + (uses.size() - capacity);
    std::nth_element(uses.begin(), cut, uses.end());
    const quint64 oldestKept = *cut;
    m_entries.removeIf([oldestKept](const auto &it) { return it.value().used < oldestKept; });
}
