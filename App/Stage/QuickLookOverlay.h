#pragma once

#include "App/Stage/NoteField.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/StagePanel.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Library/Run.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BuildHistory;
class BuildsModel;
class QuickLook;
class ScriptModel;
class ServiceSettings;
class StageTools;

// One kept build shown large over the whole window, without making it the build on the stage:
// its title, when and how it was built and with which values, the mesh to turn in 3D, a note
// and the way to its file. Shown exactly while the window model names a quick-look build it can
// find; a click on the dimmed backdrop, the close button or Esc closes it. Laid over its parent
// and kept at the parent's size.
class QuickLookOverlay : public QWidget
{
    Q_OBJECT

public:
    QuickLookOverlay(QuickLook &quickLook, BuildHistory &history, const BuildsModel &builds,
        const StageTools &tools, const ScriptModel &script, const ServiceSettings &services,
        QWidget *parent);

    StagePanel *panel() const { return m_panel; }
    // The parts of the panel; none while it is closed.
    ThemedLabel *titleLabel() const { return m_title; }
    ThemedLabel *subtitleLabel() const { return m_subtitle; }
    ThemedLabel *valuesLabel() const { return m_values; }
    QWidget *coarseBadge() const { return m_coarse; }
    NoteField *noteField() const { return m_note; }
    PreviewView *view() const { return m_view; }
    // "This build's mesh is missing.", a spinner, or the view: whichever the mesh area shows.
    QWidget *meshContent() const { return m_meshContent; }

Q_SIGNALS:
    // "Show in File Manager": the window shows the build's file in the desktop's file manager.
    void revealRequested(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow();
    void makePanel(const Run &run);
    void dropPanel();
    void fillTexts(const Run &run);
    QWidget *header(const Run &run);
    QWidget *footer(const Run &run);
    void followMesh();
    void centre();

    QuickLook &m_quickLook;
    BuildHistory &m_history;
    const BuildsModel &m_builds;
    const StageTools &m_tools;
    const ScriptModel &m_script;
    const ServiceSettings &m_services;
    std::optional<Run> m_shown;
    QPointer<StagePanel> m_panel;
    QPointer<ThemedLabel> m_title;
    QPointer<ThemedLabel> m_subtitle;
    QPointer<ThemedLabel> m_values;
    QPointer<QWidget> m_coarse;
    QPointer<NoteField> m_note;
    QPointer<QWidget> m_meshArea;
    QPointer<QWidget> m_meshContent;
    QPointer<PreviewView> m_view;
};
