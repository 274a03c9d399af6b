#include "App/Theme/SheetPresenter.h"

#include <QWidget>

SheetPresenter::SheetPresenter(QWidget *window, Field field)
    : QObject(window)
    , m_window(window)
    , m_field(std::move(field))
{
    follow();
}

void SheetPresenter::follow()
{
    const bool wanted = m_field.wanted();
    if (bool(m_sheet) == wanted)
        return;
    if (!wanted) {
        QDialog *closing = m_sheet;
        m_sheet = nullptr;
        closing->done(QDialog::Rejected);
        return;
    }
    QDialog *sheet = m_field.make(m_window);
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet == sheet) {
            m_sheet = nullptr;
            m_field.dismissed();
        }
    });
    sheet->open();
}
