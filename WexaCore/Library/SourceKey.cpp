#include "WexaCore/Library/SourceKey.h"

#include "WexaCore/Library/PreviewQuality.h"

#include <QCryptographicHash>

#include <algorithm>

namespace SourceKey {

namespace {

QString digestKey(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(8).toHex());
}

} // namespace

QString of(const QString &text)
{
    return digestKey(text.toUtf8());
}

QString of(const QString &script, const QList<IncludedFile> &includes,
    const std::optional<QString> &openscad)
{
    // UTF-8 bytes sort in code point order, which UTF-16 units do not.
    QList<std::pair<QByteArray, const IncludedFile *>> files;
    files.reserve(includes.size());
    for (const IncludedFile &file : includes)
        files.append({file.name.toUtf8(), &file});
    std::stable_sort(
        files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    QByteArray bytes = script.toUtf8();
    bytes.append('\0');
    for (const auto &[name, file] : files) {
        bytes.append(name);
        bytes.append('\0');
        bytes.append(file->text.toUtf8());
        bytes.append('\0');
    }
    if (openscad)
        bytes.append(openscad->toUtf8());
    bytes.append('\0');
    return digestKey(bytes);
}

QString preview(const QString &key, const PreviewQuality &quality)
{
    return key + QLatin1Char('-') + quality.tag();
}

} // namespace SourceKey
