#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The decoded thumbnails the history strip paints, read off the main thread only when a card
// asks for its picture, that is when it is painted or about to scroll into view. An entry is
// keyed by the file's path, modification time and size, checked each time it is asked for, so
// a thumbnail rewritten on disk (after painting a build) is read again and never shown stale.
// Reads of files no card wants any more are dropped unread.
//
// Main thread only; the decoding runs on the thread pool.
class ThumbnailCache : public QObject
{
    Q_OBJECT

public:
    // The longest side a picture is kept at: a card's square at twice the largest strip.
    static constexpr int decodedSide = 256;
    // Pictures kept; the least recently asked for go first.
    static constexpr int capacity = 300;

    explicit ThumbnailCache(QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The file's picture as it is on disk now: none while it is read (ready() follows), a null
    // image for a missing or unreadable file.
    std::optional<QImage> image(const QString &path);
    // The same without starting a read: none unless the picture of the file as it is now is
    // here, or the file is missing (a null image).
    std::optional<QImage> cached(const QString &path);
    // Only these files are wanted: reads of the others not yet done are cancelled.
    void keepOnly(const QSet<QString> &paths);
    // The files decoded since this cache was made.
    int decoded() const { return m_decoded; }

Q_SIGNALS:
    // The picture of the file was read; asking again gives it.
    void ready(const QString &path);

private:
    // What names one version of a file.
    struct Stamp
    {
        QDateTime modified;
        qint64 size = -1;

        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    struct Entry
    {
        Stamp stamp;
        QImage image;
        quint64 used = 0;
    };
    struct Pending
    {
        Stamp stamp;
        std::shared_ptr<CancelFlag> flag;
    };
    // A decoded picture; none when the read was cancelled before it began.
    struct Read
    {
        bool decoded = false;
        QImage image;
    };

    static Stamp stampOf(const QString &path);
    static Read decode(const QString &path, const std::shared_ptr<CancelFlag> &flag);
    QCoro::Task<> load(QString path, Stamp stamp, std::shared_ptr<CancelFlag> flag);
    void trim();

    QHash<QString, Entry> m_entries;
    QHash<QString, Pending> m_pending;
    quint64 m_clock = 0;
    int m_decoded = 0;
};
