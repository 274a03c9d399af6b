#pragma once

#include "App/Editor/SourceFoldController.h"

#include "WexaCore/Scripts/ScadFinding.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QWidget>

class BuildsModel;
class ConflictSheet;
class FindBar;
class LibraryModel;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class ScriptModel;
class ScriptTextView;

// The pane below the stage that shows the open script's text: a header with the script's name
// (a menu of the project's other scripts when it has some), the read-only badge, the unsaved
// mark, the problems button and its list, the fold menu, Save and "Open in your editor"; the
// latest problem with the script's files; then the text view, or a spinner while a script is
// being opened, or an empty state without one. It follows the window model at once and keeps no
// copy of the text: each edit goes to the window model, which runs the checks and marks the
// build stale. While hidden it leaves its text view as it was and brings it up to date when
// shown. While the window model holds a disk-change conflict the pane shows the conflict
// sheet over its window. Main thread only.
class ScriptPane : public QWidget
{
    Q_OBJECT

public:
    // The widest the script's name is shown.
    static constexpr int maximumTitleWidth = 280;

    ScriptPane(ScriptModel &model, const BuildsModel &builds, const LibraryModel &library,
        QWidget *parent = nullptr);
    ~ScriptPane() override;

    ScriptTextView &textView() const { return *m_view; }
    FindBar &findBar() const { return *m_find; }
    SourceFoldController &folds() { return m_folds; }
    // The open problems list, or null while it is closed.
    QFrame *findingsPopup() const;
    // The sheet shown for the window model's pending conflict, or null.
    ConflictSheet *conflictSheet() const;

    // Saves unsaved text, then opens the script in the user's own editor; stays here when the
    // save did not go through.
    void openInEditor();
    void showFindings();
    // Whether a script is being opened: the pane shows a spinner meanwhile.
    void showLoading(bool loading);

Q_SIGNALS:
    // "Fix with agent": the window shows the chat pane and sends it the fix request.
    void fixRequested(const QList<ScadFinding> &findings);
    // Another script of the project was chosen in the header's menu: the window opens it.
    void openRequested(const QString &path);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshHeader();
    // The problems button: its icon, tint and help.
    void refreshChecks();
    // What an edit of the text changes: the unsaved mark, Save and the text view.
    void refreshSession();
    void refreshFindings();
    // Elides the script's name to the room the header's other items leave.
    void fitTitle();
    void refreshContent();
    void refreshNotice();
    // Chooses the other editor off the main thread, then starts it.
    QCoro::Task<> launchInEditor(QString script);
    void refreshConflict();
    void buildScriptMenu();

    ScriptModel &m_model;
    const BuildsModel &m_builds;
    const LibraryModel &m_library;
    SourceFoldController m_folds;
    QWidget *m_header = nullptr;
    QFrame *m_hairline = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_scripts = nullptr;
    QToolButton *m_badge = nullptr;
    QLabel *m_dirty = nullptr;
    QToolButton *m_checks = nullptr;
    QToolButton *m_foldMenu = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_openElsewhere = nullptr;
    QLabel *m_notice = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_emptyText = nullptr;
    ScriptTextView *m_view = nullptr;
    FindBar *m_find = nullptr;
    QPointer<QFrame> m_popup;
    QPointer<ConflictSheet> m_sheet;
    // The failure of the last "Open in your editor", until the next attempt.
    QString m_launchError;
    // While the window model takes an edit of the text view's, which the view already shows.
    bool m_sendingEdit = false;
    bool m_loading = false;
};
