#pragma once

#include "App/History/BatchSheet.h"

#include <QObject>
#include <QPointer>

class QWidget;
class Studio;

// Presents the batch sheet on a window while the batch model's `showBatch` is on: a new sheet
// each time, window-modal and opened with open(). Closing it (Cancel, Escape, a started batch)
// turns the flag off, and turning the flag off closes it.
class BatchSheets : public QObject
{
    Q_OBJECT

public:
    BatchSheets(Studio &studio, QWidget *window);

    BatchSheet *sheet() const { return m_sheet; }

private:
    void follow();

    Studio &m_studio;
    QWidget *m_window;
    QPointer<BatchSheet> m_sheet;
};
