#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QuickLook;

// Hands every key press of the application to the window model's key rules (Space and Escape
// for Quick Look), telling them where it came from, and swallows the presses they use. One per
// process, made when the main window is.
class KeyMonitor : public QObject
{
    Q_OBJECT

public:
    KeyMonitor(QuickLook &quickLook, QWidget *mainWindow, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QuickLook &m_quickLook;
    QPointer<QWidget> m_mainWindow;
};
