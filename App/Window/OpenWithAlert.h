#pragma once

#include "WexaCore/Launch/OpenWith.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QComboBox;

// The offer after an export: "Open part.3mf?" with a menu of the applications that open the
// file (the one chosen in advance selected, 280 wide whatever their names), "Open" as the default
// button and "Not now". Modal to the window.
class OpenWithAlert : public QDialog
{
    Q_OBJECT

public:
    static constexpr int menuWidth = 280;

    OpenWithAlert(OpenWith offer, QWidget *parent = nullptr);

    // Finds the applications off the main thread, asks (nothing when none opens the file) and,
    // when the user answers Open, opens the file in the chosen one. Throws LaunchError when it
    // cannot be started.
    static QCoro::Task<> offer(QPointer<QWidget> window, QString file);

    const OpenWith &openWith() const { return m_offer; }
    // The application the menu shows.
    const DesktopEntry &chosen() const;

private:
    OpenWith m_offer;
    QComboBox *m_menu;
};
