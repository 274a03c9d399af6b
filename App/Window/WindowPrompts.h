#pragma once

#include "App/Studio/UserPrompts.h"

#include <QPointer>
#include <QWidget>

// The window's answers for the window model: the unsaved-text question, the export panels and
// the open-with offer, each modal to the main window once it shows (to the application before).
// Made before the window model, which keeps it for its whole life.
class WindowPrompts : public UserPrompts
{
public:
    // The window the dialogs are modal to; may go away meanwhile.
    void setWindow(QWidget *window) { m_window = window; }

    QCoro::Task<LeaveAnswer> leave(QString fileName, QString action) override;
    QCoro::Task<std::optional<QString>> exportPlace(ExportPlace place) override;
    QCoro::Task<> offerOpen(QString file) override;
    // A warning modal to the window, which goes when the user dismisses it.
    void tell(const QString &sentence) override;

private:
    QPointer<QWidget> m_window;
};
