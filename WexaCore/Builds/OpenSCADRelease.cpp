/*
 * Supplies the fixed addresses of the project and tells whether one version text is later than
 * another. fetchLatest() downloads a release description and passes it through tagName().
 * isNewer() reduces both of its texts to numbers with number() and compares those, so a prefix
 * such as "openscad-" does not disturb the result.
 */
#include "WexaCore/Builds/OpenSCADRelease.h"

#include "WexaCore/Builds/Download.h"
#include "WexaCore/Builds/ReleaseError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace OpenSCADRelease {

QUrl latestURL()
{
    return QUrl(QStringLiteral("https://api.github.com/repos/openscad/openscad/releases/latest"));
}

QUrl downloadURL()
{
    return QUrl(QStringLiteral("https://openscad.org/downloads.html"));
}

QUrl homeURL()
{
    return QUrl(QStringLiteral("https://openscad.org/"));
}

QCoro::Task<QString> fetchLatest(QUrl url)
{
    auto fetching = Download::bytes(url, "application/vnd.github+json", 10'000, false, nullptr);
    const QByteArray body = co_await std::move(fetching);
    co_return tagName(body);
}

QString tagName(const QByteArray &body)
{
    // A parse failure leaves a document that is not an object, so it takes the same throw as a
    // missing tag.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue tag = document.object().value(QLatin1String("tag_name"));
    if (!document.isObject() || !tag.isString())
        throw ReleaseError(ReleaseError::Kind::cannotParseResponse,
            QStringLiteral("The release page did not name a version."));
    return tag.toString();
}

std::optional<QList<qint64>> number(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\d{4}\\.\\d{1,2}(\\.\\d+)?"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QList<qint64> parts;
    for (const QString &part : match.captured().split(u'.')) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        if (ok)
            parts.append(value);
    }
    return parts;
}

bool isNewer(const QString &candidate, const QString &installed)
{
    auto a = number(candidate);
    auto b = number(installed);
    if (!a || !b)
        return false;
    // A missing third part counts as 0, so 2021.01 and 2021.1.0 are equal. The arguments are then
    // swapped: [2019, 5, 0] sorting before [2021, 1, 0] makes 2021.01 the newer one.
    for (auto *parts : {&*a, &*b}) {
        if (parts->size() < 3)
            parts->append(0);
    }
    return std::lexicographical_compare(b->begin(), b->end(), a->begin(), a->end());
}

} // namespace OpenSCADRelease
