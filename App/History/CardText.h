#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct BuildCard;
struct Run;

// The texts of the history strip's cards and rows, in the user's locale: a build's time, its
// help text, a stack's title and help text, a stack row's subtitle.
namespace CardText {

// The build's time of day, as "17:42" or "5:42 PM".
QString time(const Run &run);
// The part's extent, "40.0 × 25.5 × 12.0 mm".
QString size(const Run &run);
// The help text of a build card; `changes` are the build's values that differ from the script's
// defaults ("name = value").
QString buildHelp(const Run &run, bool selected, const QStringList &changes);
// The stack's name, else its count of builds ("3 builds").
QString stackTitle(const BuildCard &card);
QString stackHelp(const BuildCard &card);
// "14 Dec, 17:42 · 40.0 × 25.5 × 12.0 mm": when a row's build was made and how big it is.
QString rowSubtitle(const Run &run);
// The day and the time, "14 Dec, 17:42".
QString dayAndTime(const QDateTime &date);

} // namespace CardText
