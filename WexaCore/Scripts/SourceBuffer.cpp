#include "WexaCore/Scripts/SourceBuffer.h"

#include "WexaCore/Scripts/DiskChange.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString lf = QStringLiteral("\n");

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString withLf(QString text)
{
    return text.replace(crlf, lf);
}

QString inDiskForm(const QString &text, SourceBuffer::LineEnding lineEnding)
{
    if (lineEnding == SourceBuffer::LineEnding::lf)
        return text;
    QString disk = text;
    return disk.replace(lf, crlf);
}

QString sentence(SourceBuffer::Failure::Kind kind, qint64 size, qint64 limit,
    const std::optional<SourceFile::Failure> &diskReason, const QString &target,
    const QString &path)
{
    using Kind = SourceBuffer::Failure::Kind;
    const QString name = fileName(path);
    switch (kind) {
    case Kind::tooLarge:
        return name + QStringLiteral(" would be ") + SourceFile::size(size)
            + QStringLiteral(". Tolvan saves scripts up to ") + SourceFile::size(limit)
            + QLatin1Char('.');
    case Kind::diskUnreadable:
        return QStringLiteral("Cannot save ") + name
            + QStringLiteral(": the file on disk has changed into one Tolvan cannot read, and "
                             "saving would replace it. ")
            + SourceFile::message(*diskReason, path);
    case Kind::linkUnwritable:
        return QStringLiteral("Cannot save %1. It is a symbolic link to “%2”, which you cannot "
                              "write.")
            .arg(name, QDir::toNativeSeparators(target));
    case Kind::unwritable:
        break;
    }
    return QStringLiteral("Cannot save ") + name
        + QStringLiteral(". Check its permissions or that its folder still exists.");
}

} // namespace

SourceBuffer::SourceBuffer(const QString &path, const QString &diskText)
    : path(path)
    , lineEnding(lineEndingOf(diskText))
{
    saved = inBufferForm(diskText);
    text = saved;
}

SourceBuffer::LineEnding SourceBuffer::lineEndingOf(const QString &text)
{
    const qsizetype pair = text.indexOf(crlf);
    if (pair < 0)
        return LineEnding::lf;
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    return firstLf == pair + 1 ? LineEnding::crlf : LineEnding::lf;
}

QString SourceBuffer::name(LineEnding lineEnding)
{
    return lineEnding == LineEnding::crlf ? QStringLiteral("crlf") : QStringLiteral("lf");
}

QString SourceBuffer::inBufferForm(const QString &diskText) const
{
    return lineEnding == LineEnding::crlf ? withLf(diskText) : diskText;
}

QString SourceBuffer::diskText() const
{
    return inDiskForm(text, lineEnding);
}

QString SourceBuffer::savedDiskText() const
{
    return inDiskForm(saved, lineEnding);
}

void SourceBuffer::save(qint64 limit)
{
    const QByteArray bytes = diskText().toUtf8();
    if (bytes.size() > limit)
        throw Failure::tooLarge(bytes.size(), limit, path);

    const std::optional<QString> file = AtomicFile::linkEnd(path);
    if (!file)
        throw Failure::unwritable(path);
    const bool linked = *file != path;
    // A file that can no longer be read holds something the editor never showed; writing over
    // it would lose that without the user having seen it.
    const QFileInfo target(*file);
    if (target.exists()) {
        try {
            (void)SourceFile::read(path, limit);
        } catch (const SourceFile::Failure &reason) {
            if (reason.kind() != SourceFile::Failure::Kind::missing)
                throw Failure::diskUnreadable(reason, path);
        }
    }
    // A moved or deleted project is not brought back as an empty folder holding one script.
    if (!QFileInfo(target.absolutePath()).isDir())
        throw Failure::unwritable(path);
    // The new file replaces the old one, so a script only its owner could read stays so.
    const bool ownerOnly
        = target.exists() && !(target.permissions() & (QFile::ReadGroup | QFile::ReadOther));
    try {
        AtomicFile::write(
            *file, bytes, ownerOnly ? AtomicFile::Access::ownerOnly : AtomicFile::Access::shared);
    } catch (const FileError &) {
        throw linked ? Failure::linkUnwritable(*file, path) : Failure::unwritable(path);
    }
    saved = text;
}

DiskChange SourceBuffer::changed(const QString &diskText) const
{
    const LineEnding found = lineEndingOf(diskText);
    const QString incoming = found == LineEnding::crlf ? withLf(diskText) : diskText;
    if (incoming == saved)
        return {DiskChange::Unchanged {}};
    if (isDirty())
        return {SourceConflict {path, saved, text, incoming, found}};
    return {DiskChange::Adopt {diskText}};
}

void SourceBuffer::take(const QString &diskText, LineEnding newLineEnding)
{
    lineEnding = newLineEnding;
    saved = inBufferForm(diskText);
    text = saved;
}

void SourceBuffer::keepMine(const QString &diskText, LineEnding newLineEnding)
{
    lineEnding = newLineEnding;
    saved = inBufferForm(diskText);
}

QString SourceBuffer::message(const Failure &failure, const QString &path)
{
    return sentence(failure.kind(), failure.size(), failure.limit(), failure.diskReason(),
        failure.target(), path);
}

SourceBuffer::Failure::Failure(Kind kind, qint64 size, qint64 limit,
    std::optional<SourceFile::Failure> diskReason, const QString &target, const QString &path)
    : TolvanError(sentence(kind, size, limit, diskReason, target, path))
    , m_kind(kind)
    , m_size(size)
    , m_limit(limit)
    , m_diskReason(std::move(diskReason))
    , m_target(target)
{ }

SourceBuffer::Failure SourceBuffer::Failure::tooLarge(
    qint64 size, qint64 limit, const QString &path)
{
    return Failure(Kind::tooLarge, size, limit, std::nullopt, {}, path);
}

SourceBuffer::Failure SourceBuffer::Failure::unwritable(const QString &path)
{
    return Failure(Kind::unwritable, 0, 0, std::nullopt, {}, path);
}

SourceBuffer::Failure SourceBuffer::Failure::linkUnwritable(
    const QString &target, const QString &path)
{
    return Failure(Kind::linkUnwritable, 0, 0, std::nullopt, target, path);
}

SourceBuffer::Failure SourceBuffer::Failure::diskUnreadable(
    const SourceFile::Failure &reason, const QString &path)
{
    return Failure(Kind::diskUnreadable, 0, 0, reason, {}, path);
}

QDebug operator<<(QDebug debug, SourceBuffer::LineEnding lineEnding)
{
    return debug << qPrintable(SourceBuffer::name(lineEnding));
}

QDebug operator<<(QDebug debug, const SourceBuffer &buffer)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SourceBuffer(" << buffer.path << ", " << buffer.lineEnding << ", saved "
                    << buffer.saved << ", text " << buffer.text << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const SourceBuffer::Failure &failure)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SourceBuffer::Failure(" << failure.message() << ')';
    return debug;
}
