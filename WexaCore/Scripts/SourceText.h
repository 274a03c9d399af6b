#pragma once

#include <QList>
#include <QStringView>

// Where the lines of a text start, in UTF-16 offsets, and the line that holds an offset.
// CR LF, a lone CR and a lone LF each end one line.
namespace SourceText {

// Ascending offsets, always beginning with 0; a text that ends with a line break gets a last
// start equal to its length (an empty last line).
QList<qsizetype> lineStarts(QStringView text);

// The 1-based line whose start is the last one not past `offset`; offsets before the text give
// line 1, offsets past its end the last line.
qsizetype line(qsizetype offset, const QList<qsizetype> &starts);

} // namespace SourceText
