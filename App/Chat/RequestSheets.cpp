/*
 * Matches the open sheet to the request its source reports: follow() leaves a sheet with the same
 * id alone, otherwise closes it and opens one for the request now shown, if there is one.
 */
#include "App/Chat/RequestSheets.h"

#include "App/Chat/ApprovalSheet.h"

#include <QWidget>

RequestSheets::RequestSheets(QWidget *window, Source source)
    : QObject(window)
    , m_window(window)
    , m_source(std::move(source))
{
    follow();
}

void RequestSheets::follow()
{
    const std::optional<QUuid> pending = m_source.shown();
    if (m_sheet && pending && m_sheet->requestId() == *pending)
        return;
    if (m_sheet) {
        // Answered or withdrawn: the sheet of a request no longer shown goes without answering.
        ApprovalSheet *closing = m_sheet;
        // Cleared first because done() emits its signals at once: a nested follow() must not find
        // this sheet again.
        m_sheet = nullptr;
        closing->done(QDialog::Rejected);
    }
    if (!pending)
        return;
    ApprovalSheet *sheet = m_source.make(m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
}
