#pragma once

#include "App/Settings/VersionCheck.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <optional>

class OpenSCADInstaller;
class OpenSCADLocation;
class QLabel;
class QPushButton;
class SetupStep;
class Spinner;
class ThemedLabel;

// The sheet that gets OpenSCAD onto this machine and proves that Tolvan can run it: install it
// (the exact commands are shown before anything runs, and run only when Install is pressed), or
// point Tolvan at a copy, then check that it answers --version; a line says what was found and
// what it answered.
//
// Its only lasting effect is the "openscadPath" setting, which it writes only with the empty text
// or a path that resolved. The executable is looked up afresh at every update and once a second
// while the sheet is open; the sheet checks it when it opens and whenever it changes. Closing the
// sheet stops neither a check nor an install: an install that ends later still stores its path.
// Main thread only.
class OpenSCADSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 460;

    // The installer is the window model's one, so an install outlives the sheet.
    OpenSCADSetup(
        OpenSCADLocation &openscad, OpenSCADInstaller &installer, QWidget *parent = nullptr);
    ~OpenSCADSetup() override;

    // A new sheet on the window, window-modal, opened with open(); it deletes itself when closed.
    static OpenSCADSetup *present(
        OpenSCADLocation &openscad, OpenSCADInstaller &installer, QWidget *window);

    std::optional<QString> binary() const;
    const std::optional<QString> &version() const { return m_versionCheck->version(); }
    bool checking() const { return m_versionCheck->running(); }
    OpenSCADInstaller &installer() const { return *m_installer; }

    // Starts an install that stores the installed executable.
    void install();
    // Stores the chosen file when it resolves; otherwise says why and keeps the setting.
    void choose(const QString &file);
    void check();

Q_SIGNALS:
    // A check ended.
    void checked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *installAction();
    QWidget *foundRow();
    void openChooser();
    void follow();
    void showPath();
    void answered(const QString &binary);

    OpenSCADLocation &m_openscad;
    OpenSCADInstaller *m_installer;
    QTimer m_poll;

    VersionCheck *m_versionCheck;
    std::optional<QString> m_checkMessage;
    // The executable the last automatic check was keyed on; unset before the first.
    std::optional<std::optional<QString>> m_checkedKey;

    QLabel *m_heading = nullptr;
    SetupStep *m_steps[3] = {};
    QPushButton *m_install = nullptr;
    Spinner *m_installSpinner = nullptr;
    QPushButton *m_test = nullptr;
    QWidget *m_plan = nullptr;
    QLabel *m_planText = nullptr;
    QLabel *m_problem = nullptr;
    ThemedLabel *m_path = nullptr;
    Spinner *m_checkSpinner = nullptr;
    ThemedLabel *m_versionLabel = nullptr;
    QPushButton *m_useFound = nullptr;
};
