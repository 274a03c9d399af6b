#include "WexaCore/Meshes/ThreeMFError.h"

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/ZipArchive.h"

#include <QLocale>

ThreeMFError::ThreeMFError(Kind kind, QString text, qint64 count, QString message)
    : TolvanError(std::move(message))
    , m_kind(kind)
    , m_text(std::move(text))
    , m_count(count)
{ }

ThreeMFError ThreeMFError::notAZip(const QString &reason)
{
    return ThreeMFError(Kind::notAZip, reason, 0, QStringLiteral("Not a 3MF file: ") + reason);
}

ThreeMFError ThreeMFError::entryMissing(const QString &name)
{
    return ThreeMFError(Kind::entryMissing, name, 0,
        QStringLiteral("The 3MF has no ") + name + QStringLiteral("."));
}

ThreeMFError ThreeMFError::entryTooLarge(qint64 bytes)
{
    const QLocale locale;
    return ThreeMFError(Kind::entryTooLarge, {}, bytes,
        QStringLiteral("The 3MF holds a %1 byte entry. Tolvan reads up to %2.")
            .arg(locale.toString(bytes), locale.toString(ZipArchive::maxEntry)));
}

ThreeMFError ThreeMFError::tooManyEntries(qint64 count)
{
    return ThreeMFError(Kind::tooManyEntries, {}, count,
        QStringLiteral("The 3MF holds %1 files. Tolvan reads up to %2.")
            .arg(count)
            .arg(ZipArchive::maxEntries));
}

ThreeMFError ThreeMFError::unsupported(const QString &reason)
{
    return ThreeMFError(
        Kind::unsupported, reason, 0, QStringLiteral("This 3MF cannot be read: ") + reason);
}

ThreeMFError ThreeMFError::brokenModel(const QString &reason)
{
    return ThreeMFError(
        Kind::brokenModel, reason, 0, QStringLiteral("The 3MF model is damaged: ") + reason);
}

ThreeMFError ThreeMFError::notExpanded(const QString &entry)
{
    return brokenModel(entry + QStringLiteral(" did not expand."));
}

ThreeMFError ThreeMFError::wrongChecksum(const QString &entry)
{
    return brokenModel(entry + QStringLiteral(" does not match its checksum."));
}

ThreeMFError ThreeMFError::tooManyTriangles(qint64 count)
{
    const QLocale locale;
    return ThreeMFError(Kind::tooManyTriangles, {}, count,
        QStringLiteral("This model has %1 triangles. Tolvan reads up to %2.")
            .arg(locale.toString(count), locale.toString(MeshColours::maxTriangles)));
}

ThreeMFError ThreeMFError::tooManyColours(qint64 count)
{
    return ThreeMFError(Kind::tooManyColours, {}, count,
        QStringLiteral("This model uses %1 colours. Tolvan reads up to %2.")
            .arg(count)
            .arg(MeshColours::maxColours));
}
