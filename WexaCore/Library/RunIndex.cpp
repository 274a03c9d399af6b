#include "WexaCore/Library/RunIndex.h"

#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace RunIndex {

void sortNewestFirst(QList<Run> &runs)
{
    std::stable_sort(
        runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.date > b.date; });
}

Contents decode(const QByteArray &bytes)
{
    Contents contents;
    contents.state = Contents::State::damaged;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return contents;
    bool whole = true;
    for (const QJsonValue &element : document.array()) {
        if (std::optional<Run> run = Run::fromJson(element))
            contents.runs.append(std::move(*run));
        else
            whole = false;
    }
    if (whole)
        contents.state = Contents::State::sound;
    sortNewestFirst(contents.runs);
    return contents;
}

Contents read(const QString &indexPath)
{
    const RegularFile::Read file = RegularFile::read(indexPath, maxFile);
    switch (file.status) {
    case RegularFile::Read::Status::ok:
        return decode(file.bytes);
    case RegularFile::Read::Status::missing:
        return {};
    case RegularFile::Read::Status::failed:
        return {{}, Contents::State::damaged, {}};
    case RegularFile::Read::Status::notRegular:
    case RegularFile::Read::Status::tooLarge:
        break;
    }
    return {{}, Contents::State::refused,
        QStringLiteral("Cannot read the build history's index “%1”. %2 It was left as it is.")
            .arg(QDir::toNativeSeparators(indexPath), RegularFile::problem(file, maxFile))};
}

QByteArray encode(QList<Run> runs)
{
    sortNewestFirst(runs);
    QJsonArray array;
    for (const Run &run : runs)
        array.append(run.toJson());
    return Json::pretty(array);
}

} // namespace RunIndex
