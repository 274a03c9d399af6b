#include "WexaCore/Scripts/SourceText.h"

namespace SourceText {

QList<qsizetype> lineStarts(QStringView text)
{
    QList<qsizetype> starts {0};
    const qsizetype count = text.size();
    for (qsizetype at = 0; at < count; ++at) {
        const QChar unit = text[at];
        if (unit == u'\r') {
            if (at + 1 < count && text[at + 1] == u'\n')
                ++at;
            starts.append(at + 1);
        } else if (unit == u'\n') {
            starts.append(at + 1);
        }
    }
    return starts;
}

qsizetype line(qsizetype offset, const QList<qsizetype> &starts)
{
    if (starts.size() < 2)
        return 1;
    qsizetype low = 0;
    qsizetype high = starts.size() - 1;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (offset < starts[mid])
            high = mid - 1;
        else
            low = mid;
    }
    return low + 1;
}

} // namespace SourceText
