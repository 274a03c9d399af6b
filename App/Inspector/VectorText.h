#pragma once

#include <QList>
#include <QString>

#include <optional>

// The text form of a vector that the inspector shows in one field, and the reading of what is
// typed there. Writing stops at a length limit, so showing a list costs no more than that
// whatever the script holds.
namespace VectorText {

struct Written
{
    QString text;
    // False when the list did not fit: the text is then its beginning, ended by "…".
    bool whole = true;
};

// "[10,20.5,5]", numbers in their shortest round-trip form; at most `limit` characters and an
// ellipsis.
Written written(const QList<double> &components, qsizetype limit);

// The components of "[1, 2, 3]" or "1, 2, 3": numbers as a user types them, separated by commas,
// empty pieces skipped. Nothing for an empty list, a piece that is no number or a number that is
// not finite.
std::optional<QList<double>> read(QStringView text);

// Why read() refused a text, as the field says it.
QString unreadable();

// For a reset arrow's help text: the first components joined by "×" and "×…" when there are
// more than `shown`.
QString shortDisplay(const QList<double> &components, qsizetype shown);

} // namespace VectorText
