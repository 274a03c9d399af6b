#pragma once

#include "App/Stage/StageNotices.h"

#include "WexaCore/Scripts/ScadFinding.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class BuildProgress;
class BuildsModel;
class Empty;
class ExportModel;
class LockSwitch;
class MeasureBar;
class PaintBar;
class PillButton;
class PlacementBar;
class PreviewSwitch;
class PreviewView;
class ScriptModel;
class ServiceSettings;
class SizeBadge;
class Spinner;
class StagePaint;
class StageTools;
class ViewControl;
class ViewCube;

// The large area in the middle of the window: the live 3D view of the shown build with its
// notices, size badge and framing button; or, without a mesh, the failure with its remedies, the
// invitation to open a script or to build, or a spinner. Over either lie the build progress card
// and the column of tool bars above the row of the script's lock switch and the preview switch. It
// keeps only view state, follows the window model through its signals and acts through its
// operations; what belongs to the window (the settings, the script chooser, the chat pane, the
// browser) it asks for by signal.
class Stage : public QWidget
{
    Q_OBJECT

public:
    enum class Content { live, failure, openScript, build, spinner };

    // `openscadMissing` says whether no OpenSCAD can be found, asked when a failure shows; the
    // window calls followOpenSCAD() when the choice of OpenSCAD changes.
    Stage(ScriptModel &script, BuildsModel &builds, StageTools &tools, StagePaint &paint,
        const ServiceSettings &services, const ExportModel &exports,
        std::function<bool()> openscadMissing, QWidget *parent = nullptr);
    ~Stage() override;

    // The failure's remedies follow whether OpenSCAD is missing.
    void followOpenSCAD();

    // The content the window model's state calls for, by precedence.
    static Content contentFor(const BuildsModel &builds, const ScriptModel &script);

    Content content() const { return m_content; }
    PreviewView *view() const { return m_view; }
    // The placeholder shown for the failure and the invitations; none otherwise.
    Empty *placeholder() const;
    // The notices shown over the live view (a Notice each, or the IncludeWarning), top to bottom.
    QList<QWidget *> notices() const;
    ViewCube *viewCube() const { return m_cube; }
    PillButton *frameButton() const { return m_frame; }
    SizeBadge *sizeBadge() const { return m_badge; }
    // Present only while a build runs.
    BuildProgress *buildProgress() const;
    // Present only while their conditions hold.
    PaintBar *paintBar() const;
    MeasureBar *measureBar() const;
    PlacementBar *placementBar() const;
    PreviewSwitch *previewSwitch() const { return m_previewSwitch; }
    LockSwitch *lockSwitch() const { return m_lockSwitch; }

Q_SIGNALS:
    // "Set up OpenSCAD": the window opens its settings.
    void settingsRequested();
    // "Open": the window offers its script chooser.
    void openRequested();
    // "Fix with agent": the window shows the chat pane and sends it the findings of the build log.
    void fixRequested(const QList<ScadFinding> &findings);
    // "Download…": the window opens OpenSCAD's home page in the desktop's browser.
    void webPageRequested(const QUrl &url);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void followContent();
    void followView();
    void followNotices();
    void followTools();
    void followRun();
    void place();
    QWidget *failureActions();
    QWidget *button(const QString &title, const QString &icon);

    ScriptModel &m_script;
    BuildsModel &m_builds;
    StageTools &m_tools;
    StagePaint &m_paint;
    const ServiceSettings &m_services;
    const ExportModel &m_exports;
    std::function<bool()> m_openscadMissing;
    Content m_content = Content::spinner;
    // What the placeholder was made for, so it is made again only when that changes.
    QString m_placeholderKey;
    PreviewView *m_view;
    ViewControl *m_control;
    QPointer<Empty> m_placeholder;
    Spinner *m_spinner;
    QWidget *m_noticeColumn;
    QList<StageNotices::Item> m_noticeItems;
    QWidget *m_cubeColumn;
    ViewCube *m_cube;
    PillButton *m_frame;
    SizeBadge *m_badge;
    QPointer<BuildProgress> m_progress;
    QWidget *m_toolColumn;
    QPointer<PaintBar> m_paintBar;
    QPointer<MeasureBar> m_measureBar;
    QPointer<PlacementBar> m_placementBar;
    // The lock switch and the preview switch side by side, under the bars.
    QWidget *m_switches;
    LockSwitch *m_lockSwitch;
    PreviewSwitch *m_previewSwitch;
    std::optional<QUuid> m_shownRun;
};
