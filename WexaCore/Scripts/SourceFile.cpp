#include "SourceFile.h"

#include "WexaCore/Support/NumberText.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringDecoder>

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
    const RegularFile::Read file = RegularFile::read(path, limit);
    switch (file.status) {
    case RegularFile::Read::Status::ok:
        break;
    case RegularFile::Read::Status::missing:
        throw Failure::missing(path);
    case RegularFile::Read::Status::tooLarge:
        throw Failure::tooLarge(file.size, limit, path);
    case RegularFile::Read::Status::notRegular:
    case RegularFile::Read::Status::failed:
        throw Failure::unreadable(path);
    }
    // The mark at the start is kept, so a save writes back the bytes that were read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(file.bytes);
    if (decoder.hasError())
        throw Failure::unreadable(path);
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
    return NumberText::format(tenths / 10.0) + QStringLiteral(" MB");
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
