#include "WexaCore/Library/Library.h"

#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Support/NaturalOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace Library {

namespace {

// More links than this on one path is a loop; the rest is kept unresolved.
constexpr int maxLinkDepth = 40;

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extensionLower(const QString &path)
{
    const QString name = lastComponent(path);
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    return point > 0 ? name.mid(point + 1).toLower() : QString();
}

std::optional<QString> linkTarget(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(encoded.constData(), target.data(), target.size());
    if (length <= 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    return QFile::decodeName(target);
}

// Resolves component by component as the kernel would, but goes on past a missing component
// instead of failing, so the missing part is kept as spelled.
QString resolve(const QString &absolute, int &links)
{
    QString current;
    for (const QString &component : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            current = current.isEmpty() ? QString() : parentOf(current);
            if (current == QLatin1String("/"))
                current.clear();
            continue;
        }
        const QString candidate = current + QLatin1Char('/') + component;
        const std::optional<QString> target
            = links < maxLinkDepth ? linkTarget(candidate) : std::nullopt;
        if (!target) {
            current = candidate;
            continue;
        }
        ++links;
        const QString next
            = target->startsWith(QLatin1Char('/')) ? *target : current + QLatin1Char('/') + *target;
        current = resolve(next, links);
        if (current == QLatin1String("/"))
            current.clear();
    }
    return current.isEmpty() ? QStringLiteral("/") : current;
}

} // namespace

Place project(const QString &scriptPath)
{
    const QString folder = parentOf(scriptPath);
    const QString folderName = lastComponent(folder);
    const bool inSrc = folderName == QLatin1String("src") && hasScadExtension(scriptPath);
    const bool inDist = folderName == QLatin1String("dist")
        && lastComponent(scriptPath).endsWith(QLatin1String("_wexa.scad"));
    if (inSrc || inDist) {
        const QString root = parentOf(folder);
        return {root, lastComponent(root), parentOf(root)};
    }
    return {scriptPath, ExportNamer::displayName(scriptPath), folder};
}

std::optional<QString> projectFolder(const QString &scriptPath)
{
    const Place place = project(scriptPath);
    if (place.id == scriptPath)
        return std::nullopt;
    return place.id;
}

QString identity(const QString &path)
{
    int links = 0;
    return resolve(
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path, links);
}

QHash<QString, QSet<QString>> spellings(const QStringList &paths)
{
    QHash<QString, QSet<QString>> result;
    for (const QString &path : paths)
        result[identity(path)].insert(QDir::cleanPath(path));
    return result;
}

QSet<QString> hiding(const QSet<QString> &hidden, const QHash<QString, QSet<QString>> &spellings)
{
    QSet<QString> result;
    for (const QString &path : hidden) {
        const QString key = identity(path);
        const auto found = spellings.constFind(key);
        if (found != spellings.constEnd() && found->size() > 1)
            continue;
        result.insert(key);
    }
    return result;
}

bool plainLess(const QString &a, const QString &b)
{
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

bool byName(const ScriptEntry &a, const ScriptEntry &b)
{
    const int order = NaturalOrder::compare(a.name(), b.name());
    if (order != 0)
        return order < 0;
    return plainLess(a.path, b.path);
}

bool fileNameLess(const QString &a, const QString &b)
{
    return NaturalOrder::lessThan(lastComponent(a), lastComponent(b));
}

bool hasScadExtension(const QString &path)
{
    return extensionLower(path) == u"scad";
}

bool mainFirstLess(const QString &a, const QString &b)
{
    const bool aMain = lastComponent(a) == QLatin1String("main.scad");
    const bool bMain = lastComponent(b) == QLatin1String("main.scad");
    if (aMain != bMain)
        return aMain;
    return fileNameLess(a, b);
}

} // namespace Library
