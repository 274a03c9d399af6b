#include "WexaCore/Scripts/TextSplice.h"

#include <algorithm>

QString TextSplice::slice(const QString &text, qsizetype from, qsizetype length) const
{
    // What lies before the splice, what it inserted, and what follows it.
    const qsizetype end = from + length;
    const qsizetype insertedEnd = position + inserted.size();
    QString slice;
    slice.reserve(length);
    if (from < position)
        slice += QStringView(text).sliced(from, std::min(end, position) - from);
    const qsizetype inStart = std::max(from, position);
    if (inStart < std::min(end, insertedEnd))
        slice += QStringView(inserted).sliced(
            inStart - position, std::min(end, insertedEnd) - inStart);
    const qsizetype after = std::max(from, insertedEnd);
    if (after < end)
        slice += QStringView(text).sliced(after + removed - inserted.size(), end - after);
    return slice;
}

bool TextSplice::join(qsizetype at, qsizetype replaced, QStringView with)
{
    if (at < position || at + replaced > position + inserted.size())
        return false;
    inserted.replace(at - position, replaced, with.data(), with.size());
    return true;
}
