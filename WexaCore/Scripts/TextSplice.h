#pragma once

#include <QString>
#include <QStringView>

// A run of keys typed at one place, kept beside the text it changes rather than made in it: the
// text changes once, when it is next read whole, instead of moving all that follows the caret
// on every key. `removed` characters of the text at `position` give way to `inserted`.
struct TextSplice
{
    qsizetype position = 0;
    qsizetype removed = 0;
    QString inserted;

    // The size of `text` with the splice made in it.
    qsizetype sizeIn(const QString &text) const { return text.size() - removed + inserted.size(); }
    // `length` characters from `from` on of `text` with the splice made in it.
    QString slice(const QString &text, qsizetype from, qsizetype length) const;
    // Takes in the change of `replaced` characters at `at` into `with`, in the text with the
    // splice made, when it lies within what the splice inserted or at its ends; false (and
    // nothing changes) for a change elsewhere.
    bool join(qsizetype at, qsizetype replaced, QStringView with);
    void makeIn(QString &text) const { text.replace(position, removed, inserted); }

    bool operator==(const TextSplice &) const = default;
};
