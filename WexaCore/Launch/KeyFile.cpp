/*
 * Parses text made of groups and keys into one map per group and answers typed lookups on it.
 * parse() stores values with their backslashes, and the readers fetch them through raw() and undo
 * the escapes with unescaped() afterwards. That order matters to list(), which has to find its
 * separators while the escapes are still there. To the typed readers a missing group or key is an
 * empty value or false, not an error.
 */
#include "WexaCore/Launch/KeyFile.h"

namespace {

QStringView trimmedLine(QStringView line)
{
    while (!line.isEmpty() && line.front().isSpace())
        line = line.mid(1);
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// The keys to try for a locale such as "sr_RS@latin" or "de_DE.UTF-8", most specific first.
QStringList localeKeys(const QString &key, const QString &locale)
{
    QString name = locale;
    QString modifier;
    // The modifier comes off first, since cutting at the dot would take it along:
    // "de_DE.UTF-8@euro" splits into "de_DE.UTF-8" and "@euro", and then the encoding goes.
    if (const qsizetype at = name.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = name.mid(at);
        name.truncate(at);
    }
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    QStringList tries;
    const auto add = [&](const QString &suffix) {
        if (!suffix.isEmpty() && !tries.contains(suffix))
            tries.append(suffix);
    };
    // For "sr_RS@latin" the tries are sr_RS@latin, sr_RS, sr@latin and sr. A locale without a
    // country skips the first two, which would only repeat the language.
    if (name != language) {
        add(modifier.isEmpty() ? QString() : name + modifier);
        add(name);
    }
    add(modifier.isEmpty() ? QString() : language + modifier);
    add(language);
    QStringList keys;
    for (const QString &suffix : tries)
        keys.append(key + QLatin1Char('[') + suffix + QLatin1Char(']'));
    keys.append(key);
    return keys;
}

} // namespace

std::optional<KeyFile> KeyFile::parse(const QByteArray &bytes)
{
    KeyFile file;
    Group *group = nullptr;
    for (const QByteArray &bytesLine : bytes.split('\n')) {
        const QString text = QString::fromUtf8(bytesLine);
        // The view points into text, which must therefore stay alive for the whole turn of the
        // loop.
        const QStringView line = trimmedLine(text);
        if (line.isEmpty() || line.front() == QLatin1Char('#'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            // The length test refuses "[]", a group without a name.
            if (line.back() != QLatin1Char(']') || line.size() < 3)
                return std::nullopt;
            const QStringView name = line.mid(1, line.size() - 2);
            if (name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']')))
                return std::nullopt;
            // Creates the group or finds the earlier one of that name. The pointer is good until
            // the next header, whose insertion may move the groups and which sets it anew.
            group = &file.m_groups[name.toString()];
            continue;
        }
        // The first "=" splits the line, so "Exec=app --a=b" has the value "app --a=b". A position
        // of 0 means an empty key and is refused like a missing "=".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (group == nullptr || equals <= 0)
            return std::nullopt;
        const QString key = trimmedLine(line.left(equals)).toString();
        QStringView value = line.mid(equals + 1);
        // Only the front needs trimming; the end went with the line's own trimming.
        while (!value.isEmpty() && value.front().isSpace())
            value = value.mid(1);
        // A repeated key keeps its first place in the order while its value is replaced below.
        if (!group->values.contains(key))
            group->order.append(key);
        group->values.insert(key, value.toString());
    }
    return file;
}

bool KeyFile::hasGroup(const QString &group) const
{
    return m_groups.contains(group);
}

QStringList KeyFile::keys(const QString &group) const
{
    // An unknown group gives a default Group, hence an empty list.
    return m_groups.value(group).order;
}

std::optional<QString> KeyFile::raw(const QString &group, const QString &key) const
{
    const auto found = m_groups.constFind(group);
    if (found == m_groups.cend())
        return std::nullopt;
    const auto value = found->values.constFind(key);
    if (value == found->values.cend())
        return std::nullopt;
    return *value;
}

QString KeyFile::string(const QString &group, const QString &key) const
{
    return unescaped(raw(group, key).value_or(QString()));
}

QString KeyFile::localeString(const QString &group, const QString &key, const QString &locale) const
{
    for (const QString &tried : localeKeys(key, locale)) {
        // The first key present wins even if its value is empty; only absence moves on to the
        // next.
        if (const std::optional<QString> value = raw(group, tried))
            return unescaped(*value);
    }
    return {};
}

bool KeyFile::boolean(const QString &group, const QString &key) const
{
    const QString value = string(group, key);
    return value == QLatin1String("true") || value == QLatin1String("1");
}

QStringList KeyFile::list(const QString &group, const QString &key) const
{
    // Taken raw, because undoing escapes first would turn "a\\;b" into "a\;b", and the separator
    // would then look escaped.
    const QString value = raw(group, key).value_or(QString());
    QStringList items;
    QString item;
    for (qsizetype at = 0; at < value.size(); ++at) {
        const QChar c = value.at(at);
        // "a\;b;c;" gives the two items "a;b" and "c"; the last semicolon adds nothing.
        if (c == QLatin1Char('\\') && at + 1 < value.size()
            && value.at(at + 1) == QLatin1Char(';')) {
            item.append(QLatin1Char(';'));
            ++at;
        } else if (c == QLatin1Char(';')) {
            if (!item.isEmpty())
                items.append(unescaped(item));
            item.clear();
        } else {
            item.append(c);
            // Copies the escaped character along with its backslash, so the second half of "\\"
            // cannot be taken for the start of "\;".
            if (c == QLatin1Char('\\') && at + 1 < value.size())
                item.append(value.at(++at));
        }
    }
    if (!item.isEmpty())
        items.append(unescaped(item));
    return items;
}

QString KeyFile::unescaped(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype at = 0; at < value.size(); ++at) {
        const QChar c = value.at(at);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || at + 1 == value.size()) {
            text.append(c);
            continue;
        }
        switch (value.at(at + 1).unicode()) {
        case 's':
            text.append(QLatin1Char(' '));
            break;
        case 'n':
            text.append(QLatin1Char('\n'));
            break;
        case 't':
            text.append(QLatin1Char('\t'));
            break;
        case 'r':
            text.append(QLatin1Char('\r'));
            break;
        case '\\':
            text.append(QLatin1Char('\\'));
            break;
        default:
            // Both characters stay, so the "\$" of an Exec line reaches DesktopExec::words()
            // whole.
            text.append(c);
            text.append(value.at(at + 1));
            break;
        }
        // Steps over the second character of the pair, so "\\n" gives a backslash and an "n", not
        // a line break.
        ++at;
    }
    return text;
}
