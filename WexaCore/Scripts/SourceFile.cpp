#include "WexaCore/Scripts/SourceFile.h"

#include "WexaCore/Support/NumberText.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace SourceFile {

namespace {

QString sentence(Failure::Kind kind, const QString &reason, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (kind == Failure::Kind::missing)
        return name
            + QStringLiteral(" is gone from that folder. Use Find on the row, or remove it "
                             "from the library.");
    return QStringLiteral("Cannot read ") + name + QStringLiteral(". ") + reason;
}

} // namespace

Failure::Failure(Kind kind, qint64 size, qint64 limit, QString reason, const QString &path)
    : TolvanError(sentence(kind, reason, path))
    , m_kind(kind)
    , m_size(size)
    , m_limit(limit)
    , m_reason(std::move(reason))
{ }

Failure Failure::tooLarge(qint64 size, qint64 limit, const QString &path)
{
    // A file just past the limit would read as large as the limit itself: its bytes say it.
    QString shown = SourceFile::size(size);
    if (shown == SourceFile::size(limit))
        shown = NumberText::format(double(size)) + QStringLiteral(" bytes");
    return Failure(Kind::tooLarge, size, limit,
        QStringLiteral("It is ") + shown + QStringLiteral(", larger than the ")
            + SourceFile::size(limit) + QStringLiteral(" a script may be."),
        path);
}

Failure Failure::missing(const QString &path)
{
    return Failure(Kind::missing, 0, 0, {}, path);
}

Failure Failure::unreadable(const QString &reason, const QString &path)
{
    return Failure(Kind::unreadable, 0, 0, reason, path);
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
        throw Failure::unreadable(RegularFile::problem(file, limit), path);
    }
    // The mark at the start is kept, so a save writes back the bytes that were read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(file.bytes);
    if (decoder.hasError())
        throw Failure::unreadable(QStringLiteral("It is not valid UTF-8 text."), path);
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
    return sentence(failure.kind(), failure.reason(), path);
}

} // namespace SourceFile

QDebug operator<<(QDebug debug, const SourceFile::Failure &failure)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SourceFile::Failure(" << int(failure.kind()) << ", " << failure.size()
                    << ", " << failure.limit() << ", " << failure.reason() << ')';
    return debug;
}
