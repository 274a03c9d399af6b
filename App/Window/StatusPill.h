#pragma once

#include "App/Window/StatusLook.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QTimer>

class Studio;

// The toolbar button that shows the window's build state at a glance (StatusLook) and, when
// clicked, opens and closes a popover with the log (LogView). It reads the window model at every
// change of the status, the plate progress, the shown build or the batch's progress, and keeps
// only whether the popover is open.
class StatusPill : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StatusPill(Studio &studio, QWidget *parent = nullptr);

    const StatusLook &look() const { return m_look; }
    // The popover while it is open.
    QFrame *popover() const { return m_popover; }
    bool showsLog() const { return m_popover && m_popover->isVisible(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    // "Set up OpenSCAD" was chosen in the log: the settings window should open.
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void update();
    void toggleLog();
    QColor toneColour() const;

    Studio &m_studio;
    StatusLook m_look;
    QTimer m_spin;
    int m_angle = 0;
    QPointer<QFrame> m_popover;
};
