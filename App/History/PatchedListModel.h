#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

// A list model over rows held in a QList that takes each new list of rows as a patch rather than
// a reset: the rows the old and new lists share at their head and their tail (compared by key)
// stay, the rows between are removed and the new ones inserted, and of the rows that stay only
// those whose value changed are reported. A view then keeps its layout, scroll position and
// editors and repaints what changed, so pinning one build of thousands costs one card.
class PatchedListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

Q_SIGNALS:
    // After a patch that changed anything, once the rows hold the new list.
    void patched();

protected:
    // Makes `rows` the `next` rows; `key` gives what makes two rows the same item.
    template <typename Row, typename Key> void patch(QList<Row> &rows, QList<Row> next, Key key)
    {
        const qsizetype before = rows.size();
        const qsizetype after = next.size();
        qsizetype head = 0;
        while (head < before && head < after && key(rows.at(head)) == key(next.at(head)))
            ++head;
        qsizetype tail = 0;
        while (tail < before - head && tail < after - head
            && key(rows.at(before - 1 - tail)) == key(next.at(after - 1 - tail)))
            ++tail;
        // The rows that stay and changed, in the new list's rows.
        qsizetype first = after;
        qsizetype last = -1;
        const auto compare = [&](qsizetype old, qsizetype now) {
            if (rows.at(old) == next.at(now))
                return;
            first = std::min(first, now);
            last = std::max(last, now);
        };
        for (qsizetype row = 0; row < head; ++row)
            compare(row, row);
        for (qsizetype back = 1; back <= tail; ++back)
            compare(before - back, after - back);
        const bool replaced = before - tail > head;
        if (replaced) {
            beginRemoveRows({}, int(head), int(before - tail - 1));
            rows.remove(head, before - tail - head);
            endRemoveRows();
        }
        const bool added = after - tail > head;
        if (added) {
            beginInsertRows({}, int(head), int(after - tail - 1));
            rows.insert(head, after - tail - head, Row());
            std::copy(next.begin() + head, next.end() - tail, rows.begin() + head);
            endInsertRows();
        }
        rows = std::move(next);
        if (last >= 0)
            Q_EMIT dataChanged(index(int(first)), index(int(last)));
        if (replaced || added || last >= 0)
            Q_EMIT patched();
    }
};
