// Pinning and noting kept builds from the history strip. The store changes the one field in the
// record it holds, so what another writer changed in the record since it was listed here stays;
// a store failure is not reported, and the history is read again either way.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Support/Error.h"

void BuildsModel::setPinned(const Run &run, bool pinned)
{
    try {
        m_studio.store().setPinned(run, pinned);
    } catch (const TolvanError &) { }
    reloadRuns();
}

void BuildsModel::setNote(const Run &run, const QString &typed)
{
    try {
        m_studio.store().setNote(run, typed);
    } catch (const TolvanError &) { }
    reloadRuns();
}
