#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text form shared by desktop entries and mimeapps.list files: groups in brackets holding
// "Key=value" and "Key[locale]=value" lines, with comments and blank lines between them.
class KeyFile
{
public:
    // The groups in bytes, or nullopt when a line is neither a group, a key, a comment nor
    // blank, or a key comes before any group: such a file is not one of ours to read. A later
    // group of an earlier name adds to it, and a later key replaces an earlier one, as the
    // desktops' own readers do.
    static std::optional<KeyFile> parse(const QByteArray &bytes);

    bool hasGroup(const QString &group) const;
    // The keys of a group in the order they first appear.
    QStringList keys(const QString &group) const;
    // A string value with its escapes \s \n \t \r \\ undone; any other backslash stays, so the
    // quoting of an Exec line still sees it.
    QString string(const QString &group, const QString &key) const;
    // The value for the user's language: key[lang_COUNTRY@MODIFIER], key[lang_COUNTRY],
    // key[lang@MODIFIER], key[lang], then the plain key.
    QString localeString(const QString &group, const QString &key, const QString &locale) const;
    // "true" (or "1") is true; anything else, absence included, is false.
    bool boolean(const QString &group, const QString &key) const;
    // A list separated by ";" where "\;" is a semicolon inside an item; empty items dropped.
    QStringList list(const QString &group, const QString &key) const;

private:
    // The value as written, escapes kept; nullopt when the key is absent.
    std::optional<QString> raw(const QString &group, const QString &key) const;
    static QString unescaped(const QString &value);

    struct Group
    {
        QStringList order;
        QHash<QString, QString> values;
    };
    QHash<QString, Group> m_groups;
};
