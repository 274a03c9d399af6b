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

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The end of the JSON value starting at `at`, an object or an array: past its closing bracket,
// strings and their escapes skipped. Null when it does not close.
const char *valueEnd(const char *at, const char *end)
{
    qint64 depth = 0;
    bool inString = false;
    for (; at < end; ++at) {
        const char c = *at;
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return at + 1;
            if (depth < 0)
                return nullptr;
        }
    }
    return nullptr;
}

} // namespace

Contents decodeByRecord(QByteArrayView bytes)
{
    Contents contents;
    contents.state = Contents::State::damaged;
    const char *at = bytes.data();
    const char *end = at + bytes.size();
    const auto skipSpace = [&] {
        while (at < end && isSpace(*at))
            ++at;
    };
    skipSpace();
    if (at == end || *at != '[')
        return contents;
    ++at;
    bool whole = true;
    bool first = true;
    for (;;) {
        skipSpace();
        if (at == end)
            break;
        if (*at == ']') {
            ++at;
            skipSpace();
            if (at == end && whole)
                contents.state = Contents::State::sound;
            break;
        }
        if (!first) {
            if (*at != ',')
                break;
            ++at;
            skipSpace();
        }
        first = false;
        const char *recordEnd = at < end && *at == '{' ? valueEnd(at, end) : nullptr;
        if (!recordEnd)
            break;
        QJsonParseError error {};
        const QJsonDocument record = QJsonDocument::fromJson(
            QByteArray::fromRawData(at, qsizetype(recordEnd - at)), &error);
        at = recordEnd;
        std::optional<Run> run = error.error == QJsonParseError::NoError && record.isObject()
            ? Run::fromJson(record.object())
            : std::nullopt;
        if (run)
            contents.runs.append(std::move(*run));
        else
            whole = false;
    }
    sortNewestFirst(contents.runs);
    return contents;
}

Contents read(const QString &indexPath)
{
    RegularFile::Read file = RegularFile::read(indexPath, maxFile);
    if (file.status == RegularFile::Read::Status::tooLarge)
        file = RegularFile::map(indexPath, maxLegacyFile);
    const qint64 cap = file.status == RegularFile::Read::Status::tooLarge ? maxLegacyFile : maxFile;
    switch (file.status) {
    case RegularFile::Read::Status::ok:
        return file.bytes.size() > maxFile ? decodeByRecord(file.bytes) : decode(file.bytes);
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
            .arg(QDir::toNativeSeparators(indexPath), RegularFile::problem(file, cap))};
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
