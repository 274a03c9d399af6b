#pragma once

#include <QObject>
#include <QPointer>

class Approvals;
class CommandApprovalSheet;
class QWidget;

// Shows the command approval sheet on a window while a command waits: one sheet per request,
// window-modal and opened with open(). The next request can follow the answered one at once,
// so a sheet is replaced whenever the request shown changes, not only when the first one comes.
// Belongs to the window; main thread only.
class CommandSheets : public QObject
{
    Q_OBJECT

public:
    CommandSheets(Approvals &approvals, QWidget *window);

    CommandApprovalSheet *sheet() const { return m_sheet; }

private:
    void follow();

    Approvals &m_approvals;
    QWidget *m_window;
    QPointer<CommandApprovalSheet> m_sheet;
};
