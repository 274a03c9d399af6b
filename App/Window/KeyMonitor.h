#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class Studio;

// Hands every key press of the application to the window model's key rules (Space and Escape
// for Quick Look), telling them where it came from, and swallows the presses they use. One per
// process, made when the main window is.
class KeyMonitor : public QObject
{
    Q_OBJECT

public:
    KeyMonitor(Studio &studio, QWidget *mainWindow, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Studio &m_studio;
    QPointer<QWidget> m_mainWindow;
};
