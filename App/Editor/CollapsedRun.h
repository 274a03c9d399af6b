#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <memory>

// A run of a long line's characters that the text view does not show; one marker character of
// its document stands for it (see CollapsedLines). It is a slice of a text kept whole and never
// changed, so that the runs of the lines of one text, and the runs made each time a line shows
// another part, share one copy of it.
//
// Runs are equal when they are the same slice of the same copy: a marker's format holds its
// run, and the document compares and hashes formats for every character typed beside it.
struct CollapsedRun
{
    std::shared_ptr<const QString> source;
    qsizetype from = 0;
    qsizetype length = 0;

    QStringView text() const { return QStringView(*source).sliced(from, length); }

    bool operator==(const CollapsedRun &) const = default;
};

Q_DECLARE_METATYPE(CollapsedRun)
