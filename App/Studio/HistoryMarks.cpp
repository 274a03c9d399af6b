// Pinning, noting and recording the exports of kept builds from the history strip. The store
// changes the one field in the record it holds, so what another writer changed in the record
// since it was listed here stays; a store failure is not reported, and the history is read again
// either way. All are made on the pool (HistoryActions.cpp).

#include "App/Studio/BuildsModel.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Support/Error.h"

void BuildsModel::setPinned(const Run &run, bool pinned)
{
    changeHistory([run, pinned](const RunStore &store) { store.setPinned(run, pinned); });
}

void BuildsModel::setNote(const Run &run, const QString &typed)
{
    changeHistory([run, typed](const RunStore &store) { store.setNote(run, typed); });
}

QCoro::Task<> BuildsModel::addExports(const QList<ExportItem> &exports)
{
    return changeHistory([exports](const RunStore &store) {
        for (const ExportItem &item : exports) {
            try {
                store.addExport(item.run, item.record);
            } catch (const TolvanError &) { }
        }
    });
}
