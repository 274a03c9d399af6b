#pragma once

#include "App/Settings/VersionCheck.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class BuildsModel;
class OpenSCADInstaller;
class OpenSCADLocation;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QUrl;
class Spinner;
class ThemedLabel;

// The OpenSCAD pane of the settings window: which executable builds use (typed, chosen, or found
// in the standard places), its --version check, the check for a newer release, installing
// OpenSCAD, the guided set-up sheet, and how many builds the history keeps per script.
//
// It works on two settings only, the OpenSCAD path and the history's limit, written through the
// OpenSCAD location and the builds, which keep them, and never stores a path that does not resolve:
// what it writes is the empty text (find OpenSCAD automatically) or the absolute path of an
// executable that resolved then. Everything else is view state that ends with the pane. The
// executable is looked up afresh at every update, and once a second while the pane is shown, so it
// shows the disk as it is. Main thread only; the version run and the release check are awaited,
// never waited for.
class OpenSCADPane : public QWidget
{
    Q_OBJECT

public:
    // The installer and the release check are the window model's; the set-up sheet the pane opens
    // works on the same location and installer.
    OpenSCADPane(OpenSCADLocation &openscad, OpenSCADInstaller &installer, BuildsModel &builds,
        QWidget *parent = nullptr);
    ~OpenSCADPane() override;

    // The executable builds use, and the one the typed path names.
    std::optional<QString> binary() const;
    std::optional<QString> draftBinary() const;
    // The version row's text.
    QString versionText() const;
    bool checking() const { return m_versionCheck->running(); }
    OpenSCADInstaller &installer() const { return *m_installer; }
    QLineEdit *pathField() const { return m_path; }

    // Stores the typed path when it resolves (trimmed; blanks store the empty text).
    void commitPath();
    // The --version check of the executable builds use; only the newest check's answer counts.
    void check();
    // Asks for the latest release's tag; the update control follows.
    QCoro::Task<> checkForUpdate();

Q_SIGNALS:
    // A check ended and its answer was applied.
    void checked();
    void updateChecked();
    // A download button was pressed: the page should open in the desktop's browser.
    void webPageRequested(const QUrl &url);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    QWidget *binaryRow();
    QWidget *versionRow();
    QWidget *installRow();
    // Brings every row in line with the settings, the disk and the view state, and starts the
    // automatic check when the executable changed.
    void follow();
    void chooseBinary();
    void useFound();
    void setStoredPath(const QString &path);
    QString storedPath() const;
    void answered(const QString &binary);

    OpenSCADLocation &m_openscad;
    OpenSCADInstaller *m_installer;
    BuildsModel &m_builds;
    QTimer m_poll;

    VersionCheck *m_versionCheck;
    std::optional<QString> m_checkMessage;
    std::optional<QString> m_latest;
    bool m_checkingUpdate = false;
    std::optional<QString> m_updateNote;
    // The executable the last automatic check was keyed on; unset before the first.
    std::optional<std::optional<QString>> m_checkedKey;

    QLineEdit *m_path = nullptr;
    QWidget *m_found = nullptr;
    QWidget *m_notFound = nullptr;
    Spinner *m_versionSpinner = nullptr;
    ThemedLabel *m_versionLabel = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_get = nullptr;
    QToolButton *m_update = nullptr;
    Spinner *m_updateSpinner = nullptr;
    QLabel *m_cannotFind = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_useIt = nullptr;
    QPushButton *m_useFound = nullptr;
    QLabel *m_checkLine = nullptr;
    Spinner *m_installSpinner = nullptr;
    QLabel *m_installStep = nullptr;
    QPushButton *m_install = nullptr;
    QSpinBox *m_history = nullptr;
    QLabel *m_footer = nullptr;
};
