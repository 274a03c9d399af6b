#pragma once

#include "App/Window/StatusLook.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QTimer>

class BatchModel;
class BuildsModel;
class OpenSCADLocation;
class QUrl;

// The toolbar button that shows the window's build state at a glance (StatusLook) and, when
// clicked, opens and closes a popover with the log (LogView). It reads the builds and the batch at
// every change of the status, the plate progress, the shown build or the batch's progress, and
// keeps only whether the popover is open.
class StatusPill : public QAbstractButton
{
    Q_OBJECT

public:
    // The log in the popover shows the builds, the batch and whether OpenSCAD is missing.
    StatusPill(BuildsModel &builds, BatchModel &batches, const OpenSCADLocation &openscad,
        QWidget *parent = nullptr);

    const StatusLook &look() const { return m_look; }
    // The popover while it is open.
    QFrame *popover() const { return m_popover; }
    bool showsLog() const { return m_popover && m_popover->isVisible(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    // "Set up OpenSCAD" was chosen in the log: the settings window should open.
    void settingsRequested();
    // "Download…" was chosen in the log: the page should open in the desktop's browser.
    void webPageRequested(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void update();
    void toggleLog();
    QColor toneColour() const;

    BuildsModel &m_builds;
    BatchModel &m_batches;
    const OpenSCADLocation &m_openscad;
    StatusLook m_look;
    QTimer m_spin;
    int m_angle = 0;
    QPointer<QFrame> m_popover;
};
