/*
 * Gives back the identifier in the file when stored() accepts it; any refusal there makes load()
 * create a random one and try to overwrite the file with it.
 */
#include "WexaCore/Usage/InstallID.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/Error.h"

#include <QFile>
#include <QStringDecoder>
#include <QUuid>

namespace {

constexpr qint64 sizeCap = 128;

std::optional<QString> stored(const QString &file)
{
    QFile reading(file);
    if (!reading.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte past the cap tells a file of 128 bytes from a longer one without reading
    // the rest.
    const QByteArray bytes = reading.read(sizeCap + 1);
    if (bytes.size() > sizeCap)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = QString(utf8(bytes)).trimmed();
    // fromString() also takes a UUID in braces, 38 characters long; the length test keeps that
    // form out.
    if (utf8.hasError() || text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return text.toLower();
}

} // namespace

QString InstallID::load(const QString &file)
{
    if (const std::optional<QString> id = stored(file))
        return *id;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    try {
        AtomicFile::write(file, made.toUtf8(), AtomicFile::Access::ownerOnly);
    } catch (const TolvanError &) {
        // Used for this run only; the next event makes yet another.
    }
    return made;
}
