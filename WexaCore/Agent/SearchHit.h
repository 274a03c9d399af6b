#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <optional>

// One result of a web search: its title, its real address and the snippet the search page gave
// (may be empty). All three are plain text taken from an untrusted page.
struct SearchHit
{
    QString title;
    QString url;
    QString snippet;

    // The keys title, url and snippet, all written.
    QJsonObject toJson() const;
    // All three keys are required and must be text; nullopt otherwise.
    static std::optional<SearchHit> fromJson(const QJsonObject &object);

    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

QDebug operator<<(QDebug debug, const SearchHit &hit);
