#include "SourceFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace SourceFile {

namespace {

QString sentence(Failure::Kind kind, qint64 bytes, qint64 limit, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    switch (kind) {
    case Failure::Kind::tooLarge:
        return name + QStringLiteral(" is ") + size(bytes)
            + QStringLiteral(". Tolvan reads scripts up to ") + size(limit) + QLatin1Char('.');
    case Failure::Kind::missing:
        return name
            + QStringLiteral(" is gone from that folder. Use Find on the row, or remove it "
                             "from the library.");
    case Failure::Kind::unreadable:
        break;
    }
    return QStringLiteral("Cannot read ") + name + QStringLiteral(". Check its permissions.");
}

} // namespace

Failure::Failure(Kind kind, qint64 size, qint64 limit, const QString &path)
    : TolvanError(sentence(kind, size, limit, path))
    , m_kind(kind)
    , m_size(size)
    , m_limit(limit)
{ }

Failure Failure::tooLarge(qint64 size, qint64 limit, const QString &path)
{
    return Failure(Kind::tooLarge, size, limit, path);
}

Failure Failure::missing(const QString &path)
{
    return Failure(Kind::missing, 0, 0, path);
}

Failure Failure::unreadable(const QString &path)
{
    return Failure(Kind::unreadable, 0, 0, path);
}

QString read(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Failure::missing(path);
    // A folder, FIFO or device would block or never end; only regular files are scripts.
    if (!info.isFile())
        throw Failure::unreadable(path);
    if (info.size() > limit)
        throw Failure::tooLarge(info.size(), limit, path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure::unreadable(path);
    // One byte past the limit is enough to tell a file that grew since it was measured.
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throw Failure::unreadable(path);

    // The mark at the start is kept, so a save writes back the bytes that were read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw Failure::unreadable(path);
    if (bytes.size() > limit)
        throw Failure::tooLarge(bytes.size(), limit, path);
    return text;
}

QString size(qint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < 1048576)
        return QString::number(bytes / 1024) + QStringLiteral(" KB");
    const double tenths = std::round(double(bytes) / 1048576.0 * 10.0);
    if (std::fmod(tenths, 10.0) == 0.0)
        return QString::number(qint64(tenths / 10.0)) + QStringLiteral(" MB");
    char buffer[32];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, tenths / 10.0, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, result.ptr - buffer) + QStringLiteral(" MB");
}

QString message(const Failure &failure, const QString &path)
{
    return sentence(failure.kind(), failure.size(), failure.limit(), path);
}

} // namespace SourceFile

QDebug operator<<(QDebug debug, const SourceFile::Failure &failure)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SourceFile::Failure(" << int(failure.kind()) << ", " << failure.size()
                    << ", " << failure.limit() << ')';
    return debug;
}
