// The titles, enabled and checked states, help texts and icons of the window's commands, read
// from the window model each time it changes.

#include "App/Window/WindowActions.h"

#include "App/Theme/PlainText.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include "App/Studio/Studio.h"

#include <QAction>
#include <QIcon>
#include <QWidget>

namespace {

// The shortcut as the help texts name it: "Ctrl+Alt+I".
QString keys(const QAction *action)
{
    // Read from the action itself, so a help text cannot drift from the key that works; an action
    // with no shortcut gives an empty string.
    return action->shortcut().toString(QKeySequence::NativeText);
}

void set(QAction *action, bool enabled, const QString &title)
{
    action->setEnabled(enabled);
    action->setText(PlainText::action(title));
}

} // namespace

// Draws the icon anew on every call, since the colours are fixed in the pixmaps: a new accent or
// palette shows in the toolbar only after the next call.
void WindowActions::tint(Command command, const QString &symbol, bool accented)
{
    const qreal ratio = m_window ? m_window->devicePixelRatioF() : 1.0;
    const QColor colour = accented ? Theme::accent() : QColor(Theme::Colors::text);
    QIcon icon;
    // Two sizes for the icon to choose from, each with a normal and a disabled pixmap.
    for (const int side : {16, 22}) {
        icon.addPixmap(SymbolPixmap::tinted(symbol, side, colour, ratio));
        // The style's own greying barely lightens a dark symbol: a disabled one is drawn faint.
        icon.addPixmap(
            SymbolPixmap::tinted(symbol, side, Theme::Colors::textSubtle, ratio), QIcon::Disabled);
    }
    action(command)->setIcon(icon);
}

// A progress value means a batch is running, and that locks New and Open. Save hangs on unsaved
// text alone, so it stays available during a batch.
void WindowActions::refreshFile()
{
    using C = Command;
    const bool batchRuns = m_studio.batches().progress().has_value();
    action(C::newModel)->setEnabled(!batchRuns);
    action(C::openScript)->setEnabled(!batchRuns);
    action(C::saveScript)->setEnabled(m_studio.scriptModel().sourceDirty());
}

// Titles name what the next click does, not the present state: a pane that shows reads Hide, a
// tool in use reads Stop.
void WindowActions::refreshView()
{
    using C = Command;
    const bool batchRuns = m_studio.batches().progress().has_value();
    const bool script = m_studio.scriptModel().script().has_value();
    const bool mesh = m_studio.builds().mesh() != nullptr;

    set(action(C::toggleSidebar), true,
        m_sidebarShown ? QStringLiteral("Hide Sidebar") : QStringLiteral("Show Sidebar"));

    struct Pane
    {
        Command command;
        LayoutSettings::Toggled toggled;
        QString name;
        QString symbol;
        QString help;
        // True for the parameters only: with no script open and no batch running, Chat and Source
        // can be pressed and Parameters is grey.
        bool needsScript;
    };
    const Pane panes[] = {
        {C::chat, LayoutSettings::Toggled::agent, QStringLiteral("Chat"),
            QStringLiteral("bubble.left.and.bubble.right"),
            QStringLiteral("Ask the agent to change the model (%1)"), false},
        {C::parameters, LayoutSettings::Toggled::parameters, QStringLiteral("Parameters"),
            QStringLiteral("slider.horizontal.3"),
            QStringLiteral("Show or hide the parameters (%1)"), true},
        {C::source, LayoutSettings::Toggled::code, QStringLiteral("Source"),
            QStringLiteral("chevron.left.forwardslash.chevron.right"),
            QStringLiteral("Show or hide the source (%1)"), false},
    };
    for (const Pane &pane : panes) {
        QAction *toggle = action(pane.command);
        const bool shown = m_layout.shown(pane.toggled);
        set(toggle, !batchRuns && (script || !pane.needsScript),
            (shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + pane.name);
        // Each help text in this table has a %1 for the shortcut, so it can be filled in without a
        // check.
        toggle->setToolTip(pane.help.arg(keys(toggle)));
        tint(pane.command, pane.symbol, shown);
    }

    struct Tool
    {
        Command command;
        StageTool tool;
        QString idle;
        QString active;
        QString idleSymbol;
        QString activeSymbol;
        QString idleHelp;
        QString activeHelp;
    };
    const Tool tools[] = {
        {C::move, StageTool::move, QStringLiteral("Move\u2026"), QStringLiteral("Stop Moving"),
            QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"),
            QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"),
            QStringLiteral("Move the part on the bed"), QStringLiteral("Move the part on the bed")},
        {C::rotate, StageTool::rotate, QStringLiteral("Rotate\u2026"),
            QStringLiteral("Stop Rotating"), QStringLiteral("rotate.3d"),
            QStringLiteral("rotate.3d"), QStringLiteral("Turn the part on the bed"),
            QStringLiteral("Turn the part on the bed")},
        // The help names the menu's shortcut, the one key that measures.
        {C::measure, StageTool::measure, QStringLiteral("Measure\u2026"),
            QStringLiteral("Stop Measuring"), QStringLiteral("ruler"), QStringLiteral("ruler.fill"),
            QStringLiteral("Measure between two points (%1)"),
            QStringLiteral("Click the part to measure (%1)")},
        {C::paint, StageTool::paint, QStringLiteral("Paint\u2026"), QStringLiteral("Stop Painting"),
            QStringLiteral("paintbrush.pointed"), QStringLiteral("paintbrush.pointed.fill"),
            QStringLiteral("Paint a solid or a surface"),
            QStringLiteral("Click a part to fill it")},
    };
    // Empty while no tool is in use; an empty optional equals no tool, so every row below then
    // comes out idle. With measure in use, only that row gives "Stop Measuring", the filled ruler
    // and the accent colour.
    const std::optional<StageTool> &current = m_studio.stageTools().stageTool();
    for (const Tool &tool : tools) {
        const bool active = current == tool.tool;
        QAction *button = action(tool.command);
        set(button, mesh && !batchRuns, active ? tool.active : tool.idle);
        const QString help = active ? tool.activeHelp : tool.idleHelp;
        // Move, Rotate and Paint have no %1, and QString::arg() logs a warning when it finds no
        // place for its argument.
        button->setToolTip(help.contains(QLatin1String("%1")) ? help.arg(keys(button)) : help);
        tint(tool.command, active ? tool.activeSymbol : tool.idleSymbol, active);
    }
    // Follows the picked points alone, neither the mesh nor a batch.
    action(C::clearMeasurement)->setEnabled(!m_studio.stageTools().picks().isEmpty());

    const bool previewing = m_studio.builds().previewing();
    QAction *quality = action(C::previewQuality);
    set(quality, script,
        previewing ? QStringLiteral("Preview Quality: On") : QStringLiteral("Preview Quality"));
    // Sets the check mark from the model. This sends toggled() but not triggered(), so a command
    // joined to triggered() does not run again.
    quality->setChecked(previewing);
}

void WindowActions::refreshBuild()
{
    using C = Command;
    const BuildsModel &builds = m_studio.builds();
    const bool batchRuns = m_studio.batches().progress().has_value();
    const bool script = m_studio.scriptModel().script().has_value();
    const bool dirty = m_studio.scriptModel().sourceDirty();
    const bool mesh = builds.mesh() != nullptr;
    const bool current = builds.currentRun().has_value();
    const std::optional<MeshColours> &colours = builds.colours();
    // The first half guards the second: without colours there is nothing to ask for paint.
    const bool handPaint = colours && colours->hasPaint();

    QAction *build = action(C::build);
    build->setEnabled(script && !dirty && !batchRuns);
    // Unsaved text is the one cause for a disabled Build that the help explains; with the shortcut
    // it reads, for example, "Save the script first (Ctrl+S)".
    build->setToolTip(dirty
            ? QStringLiteral("Save the script first (%1)").arg(keys(action(C::saveScript)))
            : QStringLiteral("Build (%1)").arg(keys(build)));
    tint(C::build, QStringLiteral("hammer"), false);
    // A batch needs all that a build needs, and also that no build is under way and that there is
    // at least one batch parameter.
    action(C::batch)->setEnabled(script && !dirty && !batchRuns
        && !builds.status().is(StudioStatus::Case::building)
        && !m_studio.batches().parameters().isEmpty());
    // Stays enabled at either end of the history; only a batch locks stepping.
    action(C::previousBuild)->setEnabled(!batchRuns);
    action(C::nextBuild)->setEnabled(!batchRuns);
    action(C::frame)->setEnabled(mesh && !batchRuns);
    action(C::renameBuild)->setEnabled(current && !batchRuns);
    action(C::copyPaint)->setEnabled(handPaint && !batchRuns);
    // Looks at the copied paint and not at the shown build, which may have no paint of its own
    // yet.
    action(C::pastePaint)->setEnabled(m_studio.stageTools().hasCopiedPaint() && !batchRuns);
    action(C::erasePaint)->setEnabled(handPaint && !batchRuns);
}

void WindowActions::refreshExport()
{
    using C = Command;
    const std::optional<Run> &run = m_studio.builds().currentRun();
    const bool batchRuns = m_studio.batches().progress().has_value();
    // The order matters: run is an optional and is read only once it is known to hold a value.
    const bool exportable = run && run->isExportable() && !batchRuns;
    // Kept apart from exportable, so the help names the preview as the cause even while a batch
    // runs as well.
    const bool preview = run && run->preview;
    const QString previewHelp
        = QStringLiteral("A preview is not the piece. Turn Preview off for the final build.");

    action(C::exportSTL)->setEnabled(exportable);
    action(C::export3MF)->setEnabled(exportable);
    QAction *exportMenu = action(C::exportMenu);
    exportMenu->setEnabled(exportable);
    exportMenu->setToolTip(preview ? previewHelp : QStringLiteral("Export"));
    tint(C::exportMenu, QStringLiteral("square.and.arrow.up"), false);
    QAction *sendMenu = action(C::sendMenu);
    sendMenu->setEnabled(exportable);
    sendMenu->setToolTip(preview ? previewHelp : QStringLiteral("Send to slicer"));
    tint(C::sendMenu, QStringLiteral("paperplane"), false);
}
