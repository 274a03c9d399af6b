/*
 * Decides what the stage area shows, which is the 3D view, a spinner or a placeholder, and lays
 * notices, view cube, size badge, tool bars and build progress over it. Changes in the models
 * arrive as signals and lead to follow(), which recomputes everything from the models and then
 * places the widgets. Input goes the other way: the view's picks, paint strokes and moves are
 * handed to the tools and paint models, whose signals bring the result back. m_content, set at the
 * start of each pass, steers the later steps.
 */
#include "App/Stage/Stage.h"

#include "App/Stage/BuildProgress.h"
#include "App/Stage/Empty.h"
#include "App/Stage/IncludeWarning.h"
#include "App/Stage/LockSwitch.h"
#include "App/Stage/MeasureBar.h"
#include "App/Stage/PaintBar.h"
#include "App/Stage/PillButton.h"
#include "App/Stage/PlacementBar.h"
#include "App/Stage/PreviewSwitch.h"
#include "App/Stage/PreviewView.h"
#include "App/Stage/SizeBadge.h"
#include "App/Stage/ViewControl.h"
#include "App/Stage/ViewCube.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ExportModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/StagePaint.h"
#include "App/Studio/StageTools.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Builds/OpenSCADRelease.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int inset = 12;
constexpr int spacing = 8;

// Gives the widget a vertical layout without margins, so place() alone decides the distance to the
// stage's edges.
QVBoxLayout *column(QWidget *widget, Qt::Alignment alignment)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(alignment);
    return layout;
}

// Later: a notice may be the widget whose signal got here.
void clear(QLayout *layout)
{
    // takeAt() hands over the item, which must be deleted here, while its widget is a separate
    // object. Each item must hold a widget: a spacer or a nested layout would give null.
    while (QLayoutItem *item = layout->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
}

// Hides the widget and deletes it once control is back in the event loop: it may hold the button
// whose click got here.
template <typename T> void dropLater(QPointer<T> &widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
    // Cleared at once although the widget lives a little longer, so that tests such as
    // bool(m_paintBar) already count it as gone.
    widget = nullptr;
}

} // namespace

// Makes the widgets that last as long as the stage and connects the models. The placeholder, the
// bars, the notices and the build progress are made later, when follow() finds a need for them.
// The models are held by reference and must outlive the stage.
Stage::Stage(ScriptModel &script, BuildsModel &builds, StageTools &tools, StagePaint &paint,
    const ServiceSettings &services, const ExportModel &exports,
    std::function<bool()> openscadMissing, QWidget *parent)
    : QWidget(parent)
    , m_script(script)
    , m_builds(builds)
    , m_tools(tools)
    , m_paint(paint)
    , m_services(services)
    , m_exports(exports)
    , m_openscadMissing(std::move(openscadMissing))
{
    setObjectName(QStringLiteral("stage"));
    m_control = new ViewControl(this);
    m_view = new PreviewView(this);
    // The view and the cube share this one control, which is how the cube and the view stay in
    // touch.
    m_view->setControl(m_control);
    connect(m_view, &PreviewView::picked, this,
        [&tools](const MeasurePoint &point) { tools.pick(point); });
    connect(
        m_view, &PreviewView::painted, this, [&paint](qint64 triangle) { paint.paint(triangle); });
    connect(m_view, &PreviewView::placementMoved, this,
        [&tools](const Placement &placement) { tools.setPlacement(placement); });
    // The end of a drag carries the placement from before it, which is what undo has to return to.
    connect(m_view, &PreviewView::placementEnded, this,
        [&tools](const Placement &start) { tools.registerPlacementUndo(start); });

    m_spinner = new Spinner(48, this);

    m_noticeColumn = new QWidget(this);
    column(m_noticeColumn, Qt::AlignLeft | Qt::AlignTop);

    m_cubeColumn = new QWidget(this);
    auto *cube = column(m_cubeColumn, Qt::AlignHCenter | Qt::AlignTop);
    m_cube = new ViewCube(m_control, m_cubeColumn);
    cube->addWidget(m_cube, 0, Qt::AlignHCenter);
    PillFace home;
    home.symbol = QStringLiteral("house");
    home.font = Theme::Fonts::sm();
    home.box = QSize(56, 32);
    home.colours = [] {
        using namespace Theme::Colors;
        return PillFace::Colours {textMuted, surface, borderStrong};
    };
    m_frame = new PillButton(home, 0, m_cubeColumn);
    m_frame->setObjectName(QStringLiteral("frameThePart"));
    m_frame->setAccessibleName(QStringLiteral("Frame the part"));
    m_frame->setToolTip(QStringLiteral("Frame the part"));
    connect(m_frame, &QAbstractButton::clicked, this, [&tools] { tools.frame(); });
    cube->addWidget(m_frame, 0, Qt::AlignHCenter);

    m_badge = new SizeBadge(this);

    m_toolColumn = new QWidget(this);
    column(m_toolColumn, Qt::AlignRight | Qt::AlignBottom);
    // A bar that changes its content (the paint bar once the parts are read) asks for a new
    // size, which only placing the column gives it.
    m_toolColumn->installEventFilter(this);
    // The tool column shows only while a script is open, and the lock switch with it.
    m_switches = new QWidget(m_toolColumn);
    auto *switches = new QHBoxLayout(m_switches);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(0);
    m_lockSwitch = new LockSwitch(script, m_switches);
    m_previewSwitch = new PreviewSwitch(builds, m_switches);
    switches->addWidget(m_lockSwitch);
    switches->addWidget(m_previewSwitch);

    // Remembers a run that is already current, so that followRun() doesn't take it for a new one
    // and frame the part.
    if (const std::optional<Run> &run = builds.currentRun())
        m_shownRun = run->id;

    for (auto signal : {&BuildsModel::meshRevisionChanged, &BuildsModel::coloursRevisionChanged,
             &BuildsModel::statusChanged, &BuildsModel::previewingChanged})
        connect(&builds, signal, this, &Stage::follow);
    // A change of run takes its own path, because a different build also needs framing before the
    // usual follow().
    connect(&builds, &BuildsModel::currentRunChanged, this, &Stage::followRun);
    connect(&script, &ScriptModel::scriptChanged, this, &Stage::follow);
    connect(&script, &ScriptModel::missingIncludesChanged, this, &Stage::follow);
    connect(&script, &ScriptModel::valuesNotKeptChanged, this, &Stage::follow);
    for (auto signal : {&StageTools::stageToolChanged, &StageTools::picksChanged,
             &StageTools::placementChanged, &StageTools::framingRevisionChanged})
        connect(&tools, signal, this, &Stage::follow);
    connect(&services, &ServiceSettings::printersChanged, this, &Stage::follow);
    connect(&services, &ServiceSettings::wexaLimitChanged, this, &Stage::follow);
    connect(&exports, &ExportModel::exportNoticeChanged, this, &Stage::follow);
    // First pass by hand, since the signals tell only of later changes.
    follow();
}

Stage::~Stage() = default;

// Null while the view or the spinner shows.
Empty *Stage::placeholder() const
{
    return m_placeholder;
}

BuildProgress *Stage::buildProgress() const
{
    return m_progress;
}

PaintBar *Stage::paintBar() const
{
    return m_paintBar;
}

MeasureBar *Stage::measureBar() const
{
    return m_measureBar;
}

PlacementBar *Stage::placementBar() const
{
    return m_placementBar;
}

// The order of the tests matters. A mesh wins over all else, so a failed build leaves an existing
// mesh in view; a failure comes before the missing script, so its message shows even with no
// script open. With a script but no mesh, idle or stale offers a build, and what remains gets the
// spinner.
Stage::Content Stage::contentFor(const BuildsModel &builds, const ScriptModel &script)
{
    if (builds.mesh())
        return Content::live;
    const StudioStatus &status = builds.status();
    if (status.is(StudioStatus::Case::failed))
        return Content::failure;
    if (!script.script())
        return Content::openScript;
    if (status.is(StudioStatus::Case::idle) || status.is(StudioStatus::Case::stale))
        return Content::build;
    return Content::spinner;
}

// Reads the layout and not the column's children, because replaced notices remain children until
// they are deleted.
QList<QWidget *> Stage::notices() const
{
    QList<QWidget *> shown;
    QLayout *layout = m_noticeColumn->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *widget = layout->itemAt(i)->widget())
            shown.append(widget);
    }
    return shown;
}

// Whether OpenSCAD is missing comes from a callback that sends no signal, so someone who changes
// that must call this.
void Stage::followOpenSCAD()
{
    follow();
}

// followContent() must come first, since followNotices() relies on the m_content it sets. place()
// must come last, because the steps before it create widgets and change their sizes.
void Stage::follow()
{
    followContent();
    followView();
    followNotices();
    followTools();
    place();
}

void Stage::followRun()
{
    const std::optional<Run> &run = m_builds.currentRun();
    const std::optional<QUuid> id = run ? std::optional(run->id) : std::nullopt;
    // Framing happens only when the id changes to another run. The same run reported again keeps
    // the user's view, and losing the run has nothing to frame.
    if (id != m_shownRun) {
        m_shownRun = id;
        if (id)
            m_tools.frame();
    }
    follow();
}

// The button has no parent yet, so the caller must put it into a layout or a parent that takes it
// over. Its object name is its title, so changing the title changes the name it is found by.
QWidget *Stage::button(const QString &title, const QString &icon)
{
    auto *button = new QPushButton(Symbols::icon(icon), title);
    button->setObjectName(title);
    return button;
}

// Actions for the failure placeholder: two buttons when OpenSCAD is missing, otherwise one that
// asks for a fix. Without a script there is nothing to fix and the result is null.
QWidget *Stage::failureActions()
{
    if (m_openscadMissing()) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        QWidget *setUp = button(QStringLiteral("Set up OpenSCAD"), QStringLiteral("gearshape"));
        connect(static_cast<QPushButton *>(setUp), &QPushButton::clicked, this,
            &Stage::settingsRequested);
        layout->addWidget(setUp);
        QWidget *download
            = button(QStringLiteral("Download…"), QStringLiteral("arrow.down.circle"));
        connect(static_cast<QPushButton *>(download), &QPushButton::clicked, this,
            [this] { Q_EMIT webPageRequested(OpenSCADRelease::homeURL()); });
        layout->addWidget(download);
        return row;
    }
    if (!m_script.script())
        return nullptr;
    QWidget *fix = button(QStringLiteral("Fix with agent"), QStringLiteral("wand.and.stars"));
    // The findings are read at the click, not when the button is made, so they are the current
    // ones.
    connect(static_cast<QPushButton *>(fix), &QPushButton::clicked, this,
        [this] { Q_EMIT fixRequested(m_builds.logFindings()); });
    return fix;
}

// Makes the placeholder again only when its key changes; otherwise each model signal would replace
// the buttons, even in the middle of a click. The view and the spinner are permanent and are only
// shown or hidden.
void Stage::followContent()
{
    m_content = contentFor(m_builds, m_script);
    QString key;
    const StudioStatus &status = m_builds.status();
    const bool missing = m_content == Content::failure && m_openscadMissing();
    const bool scriptOpen = m_script.script().has_value();
    // The key names all that the failure placeholder depends on: "failure:0:1:Syntax error" means
    // OpenSCAD is present, a script is open, and that is the message. The message is filled in
    // last so that a percent sign with a digit in it isn't taken for a placeholder. The view and
    // the spinner leave the key empty, which drops the placeholder.
    if (m_content == Content::failure)
        key = QStringLiteral("failure:%1:%2:%3").arg(missing).arg(scriptOpen).arg(status.message);
    else if (m_content == Content::openScript)
        key = QStringLiteral("open");
    else if (m_content == Content::build)
        key = QStringLiteral("build");
    if (key != m_placeholderKey) {
        dropLater(m_placeholder);
        m_placeholderKey = key;
        if (m_content == Content::failure) {
            m_placeholder = new Empty(missing ? QStringLiteral("wrench.and.screwdriver")
                                              : QStringLiteral("exclamationmark.triangle"),
                status.message, failureActions(), this);
        } else if (m_content == Content::openScript) {
            QWidget *open = button(QStringLiteral("Open"), QStringLiteral("folder"));
            connect(static_cast<QPushButton *>(open), &QPushButton::clicked, this,
                &Stage::openRequested);
            m_placeholder = new Empty(QStringLiteral("cube.transparent"),
                QStringLiteral("Open a .scad script"), open, this);
        } else if (m_content == Content::build) {
            QWidget *build = button(QStringLiteral("Build"), QStringLiteral("hammer.fill"));
            connect(static_cast<QPushButton *>(build), &QPushButton::clicked, &m_builds,
                &BuildsModel::buildFinal);
            m_placeholder
                = new Empty(QStringLiteral("hammer"), QStringLiteral("Not built yet"), build, this);
        }
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        if (m_placeholder)
            m_placeholder->show();
    }
    m_view->setVisible(m_content == Content::live);
    m_spinner->setVisible(m_content == Content::spinner);
}

// Hands the view a complete new state on each pass, also while the view is hidden and the mesh is
// null. The revision numbers travel along with the mesh, the colours and the framing.
void Stage::followView()
{
    const BuildsModel &builds = m_builds;
    const StageTools &tools = m_tools;
    PreviewState state;
    state.accent = Theme::accent();
    state.mesh = builds.mesh();
    if (const std::optional<Run> &run = builds.currentRun())
        state.key = run->id;
    state.revision = builds.meshRevision();
    state.colours = builds.colours();
    state.colourRevision = builds.coloursRevision();
    state.framing = m_script.script();
    if (const std::optional<Printer> printer = m_services.printers().printer())
        state.bed = printer->bed;
    // The sense is turned round here: the tools say whether the part fits, the view wants to know
    // whether it is over.
    state.over = !tools.fit().fits;
    state.tool = tools.stageTool();
    state.picks = tools.picks();
    state.framingRevision = tools.framingRevision();
    state.placement = tools.placement();
    m_view->setState(state);
}

void Stage::followNotices()
{
    const bool live = m_content == Content::live;
    m_noticeColumn->setVisible(live);
    m_cubeColumn->setVisible(live);
    m_badge->setVisible(live);
    if (live) {
        // The mesh can be dereferenced because contentFor() gives live only when there is one, and
        // followContent() has just run in the same pass.
        const StlMesh &mesh = *m_builds.mesh();
        const StlMesh::Point size = mesh.size();
        m_badge->setPart({size[0], size[1], size[2]}, mesh.triangleCount());
    }
    // Without a live mesh the list is empty, which also removes the notices of the build before.
    const QList<StageNotices::Item> items = live
        ? StageNotices::of(m_builds, m_script, m_tools, m_services, m_exports)
        : QList<StageNotices::Item>();
    // Equal items keep their widgets, so the many passes that change nothing here neither flicker
    // nor disturb a notice in use.
    if (items == m_noticeItems)
        return;
    m_noticeItems = items;
    QLayout *layout = m_noticeColumn->layout();
    clear(layout);
    for (const StageNotices::Item &item : items) {
        // An item that names includes gets the warning built for them; the others become a plain
        // notice with level, icon and text.
        QWidget *notice = item.includes.isEmpty()
            ? static_cast<QWidget *>(new Notice(item.level, item.icon, item.text, m_noticeColumn))
            : new IncludeWarning(item.includes, m_noticeColumn);
        layout->addWidget(notice);
        notice->show();
    }
}

// Makes each bar when it is first needed and drops it when it no longer is, then lays the column
// out again. Paint and measure exclude each other, being values of one tool, while the placement
// bar depends only on the part having been moved and can stand beside either.
void Stage::followTools()
{
    const bool scriptOpen = m_script.script().has_value();
    const bool mesh = m_builds.mesh() != nullptr;
    const StageTools &tools = m_tools;
    m_toolColumn->setVisible(scriptOpen);
    auto *layout = static_cast<QVBoxLayout *>(m_toolColumn->layout());
    const bool paint = scriptOpen && mesh && tools.stageTool() == StageTool::paint;
    const bool measure = scriptOpen && mesh && tools.stageTool() == StageTool::measure;
    const bool placement = scriptOpen && mesh && !tools.placement().isIdentity();
    // Acts only when what is wanted differs from what exists: wanted without a bar makes one, a
    // bar no longer wanted is dropped, and otherwise the bar stays with its state.
    if (paint != bool(m_paintBar)) {
        if (paint)
            m_paintBar = new PaintBar(m_paint, m_builds, m_toolColumn);
        else
            dropLater(m_paintBar);
    }
    if (measure != bool(m_measureBar)) {
        if (measure)
            m_measureBar = new MeasureBar(m_tools, m_toolColumn);
        else
            dropLater(m_measureBar);
    }
    if (placement != bool(m_placementBar)) {
        if (placement)
            m_placementBar = new PlacementBar(m_tools, m_toolColumn);
        else
            dropLater(m_placementBar);
    }
    // Laid out again in their order: paint, measure, placement, the switches.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    // Emptying the layout above deleted only its items, so the bars themselves are still there to
    // be added again. A bar just dropped has a null pointer and is skipped, although its widget
    // hasn't been deleted yet.
    for (QWidget *bar : {static_cast<QWidget *>(m_paintBar), static_cast<QWidget *>(m_measureBar),
             static_cast<QWidget *>(m_placementBar)}) {
        if (bar) {
            layout->addWidget(bar, 0, Qt::AlignRight);
            bar->show();
        }
    }
    layout->addWidget(m_switches, 0, Qt::AlignRight);

    // The progress belongs to the stage and not to the tool column, and depends on the status
    // alone, so it also shows over a mesh that is being rebuilt. It is made once per build and
    // kept through the passes in between.
    const bool building = m_builds.status().is(StudioStatus::Case::building);
    if (building && !m_progress) {
        m_progress = new BuildProgress(this);
        m_progress->show();
    } else if (!building) {
        dropLater(m_progress);
    }
}

void Stage::resizeEvent(QResizeEvent *event)
{
    // The new geometry is set before the part is framed, so the framing works with the new size.
    QWidget::resizeEvent(event);
    place();
    // A new size frames the part again, once the view has it; the first size is the view's
    // start, not a change.
    if (event->oldSize().isValid() && m_content == Content::live)
        m_tools.frame();
}

bool Stage::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends LayoutRequest to the column when the size wish of something inside it changes. The
    // event still goes on to the column's own layout.
    if (watched == m_toolColumn && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

// Sets all geometry by hand, since the overlays share the area with the view and no layout would
// let them overlap. It can be repeated freely, because each position follows from the stage's rect
// and the widgets' sizes.
void Stage::place()
{
    const QRect area = rect();
    m_view->setGeometry(area);
    if (m_placeholder)
        m_placeholder->setGeometry(area);
    // Half of 48 is taken off the centre: on a stage of 800 by 600 the centre is (399, 299), so
    // the spinner starts at (375, 275).
    m_spinner->setGeometry(QRect(area.center() - QPoint(24, 24), QSize(48, 48)));
    const auto corner = [&area](QWidget *widget, Qt::Alignment where, int margin) {
        widget->adjustSize();
        // The hint is raised to the minimum hint where that is larger, so the contents aren't
        // squeezed.
        const QSize size = widget->sizeHint().expandedTo(widget->minimumSizeHint());
        // QRect's right() is the last pixel inside, hence the + 1. On an 800 wide stage, a widget
        // 100 wide with margin 12 gets x = 799 + 1 - 12 - 100 = 688 and ends at pixel 787, leaving
        // 12 free. The same holds for bottom().
        const int x = where & Qt::AlignRight ? area.right() + 1 - margin - size.width()
                                             : area.left() + margin;
        const int y = where & Qt::AlignBottom ? area.bottom() + 1 - margin - size.height()
                                              : area.top() + margin;
        widget->setGeometry(QRect(QPoint(x, y), size));
        // The view and the placeholder fill the whole area, so each corner widget must be lifted
        // above them; where two overlap, the one placed later lies on top.
        widget->raise();
    };
    corner(m_noticeColumn, Qt::AlignLeft | Qt::AlignTop, inset);
    corner(m_cubeColumn, Qt::AlignRight | Qt::AlignTop, inset);
    corner(m_badge, Qt::AlignLeft | Qt::AlignBottom, 0);
    corner(m_toolColumn, Qt::AlignRight | Qt::AlignBottom, 0);
    // On a narrow stage the size badge would slide under the switches: it goes above them.
    if (m_badge->geometry().intersects(m_toolColumn->geometry()))
        m_badge->move(m_badge->x(), m_toolColumn->y() - m_badge->height());
    // Shares the top right corner with the cube column and is placed after it, so it covers the
    // cube while a build runs.
    if (m_progress)
        corner(m_progress, Qt::AlignRight | Qt::AlignTop, inset);
}
