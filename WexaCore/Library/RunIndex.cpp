#include "RunIndex.h"

#include "WexaCore/Support/Json.h"

#include <QFile>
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
    QFile file(indexPath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Contents::State::damaged};
    return decode(file.readAll());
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
