/*
 * Keeps a dialog in step with a flag of the batch model: one slot compares the flag with the sheet
 * on screen and opens or closes to match, once at construction and again on each change.
 */
#include "App/History/BatchSheets.h"

#include "App/Studio/Studio.h"

#include <QWidget>

BatchSheets::BatchSheets(Studio &studio, QWidget *window)
    : QObject(window)
    , m_studio(studio)
    , m_window(window)
{
    connect(&studio.batches(), &BatchModel::showBatchChanged, this, &BatchSheets::follow);
    follow();
}

void BatchSheets::follow()
{
    const bool shown = m_studio.batches().showBatch();
    if (bool(m_sheet) == shown)
        return;
    if (!shown) {
        BatchSheet *closing = m_sheet;
        // Cleared before done(), so the finished handler no longer matches this sheet and does not
        // write the flag a second time.
        m_sheet = nullptr;
        closing->done(QDialog::Rejected);
        return;
    }
    m_sheet = new BatchSheet(m_studio, m_window);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    connect(m_sheet, &QDialog::finished, this, [this, sheet = m_sheet.data()] {
        if (m_sheet == sheet) {
            m_sheet = nullptr;
            m_studio.batches().setShowBatch(false);
        }
    });
    m_sheet->open();
}
