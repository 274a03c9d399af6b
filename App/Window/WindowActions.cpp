// The commands of the main window: made once, each trigger joined to its window-model operation;
// their titles, enabled and checked states, help texts and icons read from the window model each
// time it changes.

#include "App/Window/WindowActions.h"

#include "App/Sidebar/LibraryPanels.h"
#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildExport.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/LibraryReceiver.h"
#include "App/Studio/NewModelForm.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/StagePaint.h"
#include "App/Studio/StageTools.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"
#include "App/Window/EditRouting.h"
#include "App/Window/RenameBuildPrompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QUndoStack>
#include <QWidget>

namespace {

// The shortcut as the help texts name it: "Ctrl+Alt+I".
QString keys(const QAction *action)
{
    return action->shortcut().toString(QKeySequence::NativeText);
}

void set(QAction *action, bool enabled, const QString &title)
{
    action->setEnabled(enabled);
    action->setText(PlainText::action(title));
}

} // namespace

// The order of the body is fixed: the actions must exist before anything looks them up by command,
// the handlers and signals are joined next, and the refresh at the end replaces the starting
// titles and states with those of the models. The window is the parent and may be null, in which
// case the actions have no widget to carry their shortcuts.
WindowActions::WindowActions(const ActionModels &models, LayoutSettings &layout, QWidget *window)
    : QObject(window)
    , m_models(models)
    , m_layout(layout)
    , m_window(window)
    , m_undo(new QUndoStack(this))
{
    using C = Command;
    make(C::newModel, QStringLiteral("New Model\u2026"), QStringLiteral("Ctrl+N"));
    make(C::openScript, QStringLiteral("Open Script\u2026"), QStringLiteral("Ctrl+O"));
    make(C::saveScript, QStringLiteral("Save Script"), QStringLiteral("Ctrl+S"));
    make(C::preferences, QStringLiteral("Preferences\u2026"), QStringLiteral("Ctrl+,"));
    make(C::quit, QStringLiteral("Quit"), QStringLiteral("Ctrl+Q"));

    make(C::undo, QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"));
    make(C::redo, QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z"));
    make(C::cut, QStringLiteral("Cut"), QStringLiteral("Ctrl+X"));
    make(C::copy, QStringLiteral("Copy"), QStringLiteral("Ctrl+C"));
    make(C::paste, QStringLiteral("Paste"), QStringLiteral("Ctrl+V"));
    make(C::selectAll, QStringLiteral("Select All"), QStringLiteral("Ctrl+A"));

    make(C::toggleSidebar, QStringLiteral("Hide Sidebar"), QStringLiteral("Ctrl+Alt+S"));
    make(C::parameters, QStringLiteral("Hide Parameters"), QStringLiteral("Ctrl+Alt+I"));
    make(C::chat, QStringLiteral("Show Chat"), QStringLiteral("Ctrl+Alt+J"));
    make(C::source, QStringLiteral("Show Source"), QStringLiteral("Ctrl+Alt+E"));
    make(C::move, QStringLiteral("Move\u2026"), QStringLiteral("Ctrl+Alt+1"));
    make(C::rotate, QStringLiteral("Rotate\u2026"), QStringLiteral("Ctrl+Alt+2"));
    make(C::measure, QStringLiteral("Measure\u2026"), QStringLiteral("Ctrl+Alt+3"));
    make(C::paint, QStringLiteral("Paint\u2026"), QStringLiteral("Ctrl+Alt+4"));
    make(C::clearMeasurement, QStringLiteral("Clear Measurement"));
    make(C::previewQuality, QStringLiteral("Preview Quality"), QStringLiteral("Ctrl+Alt+P"));

    make(C::build, QStringLiteral("Build"), QStringLiteral("Ctrl+B"));
    make(C::batch, QStringLiteral("Batch\u2026"), QStringLiteral("Ctrl+Alt+B"));
    make(C::previousBuild, QStringLiteral("Previous Build"), QStringLiteral("Ctrl+["));
    make(C::nextBuild, QStringLiteral("Next Build"), QStringLiteral("Ctrl+]"));
    make(C::frame, QStringLiteral("Frame the Part"), QStringLiteral("Ctrl+0"));
    make(C::renameBuild, QStringLiteral("Rename Build\u2026"), QStringLiteral("Ctrl+R"));
    make(C::copyTimings, QStringLiteral("Copy Build Timings"));
    make(C::copyPaint, QStringLiteral("Copy Paint"), QStringLiteral("Ctrl+Alt+C"));
    make(C::pastePaint, QStringLiteral("Paste Paint"), QStringLiteral("Ctrl+Alt+V"));
    // Not Ctrl+Alt+Backspace: on many desktops that key ends the session.
    make(C::erasePaint, QStringLiteral("Erase Paint"), QStringLiteral("Ctrl+Alt+X"));
    make(C::exportSTL, QStringLiteral("Export STL\u2026"), QStringLiteral("Ctrl+E"));
    make(C::export3MF, QStringLiteral("Export 3MF\u2026"), QStringLiteral("Ctrl+Shift+E"));

    make(C::website, QStringLiteral("Tolvan Website"));
    // Export and Send get no handler in connectCommands(); only their state, help text and icon
    // are kept up to date here.
    make(C::exportMenu, QStringLiteral("Export"));
    make(C::sendMenu, QStringLiteral("Send"));

    // The pane toggles say Show or Hide and are tinted while their pane shows; only the preview
    // quality is a setting that carries a check mark.
    action(C::previewQuality)->setCheckable(true);
    // The roles tell Qt which entries belong in the application menu on macOS, whatever their
    // titles say.
    action(C::quit)->setMenuRole(QAction::QuitRole);
    action(C::preferences)->setMenuRole(QAction::PreferencesRole);
    // The stage gets the same stack that Undo and Redo fall back to in connectEditing(), so its
    // steps and those commands meet there.
    m_models.stage.setUndoStack(m_undo);

    connectCommands();
    connectEditing();
    follow();
    refresh();
}

// Makes one action, owned by this object, and files it under its command. An empty shortcut leaves
// the action with none, as for Clear Measurement and Copy Build Timings.
QAction *WindowActions::make(Command command, const QString &title, const QString &shortcut)
{
    auto *made = new QAction(PlainText::action(title), this);
    if (!shortcut.isEmpty()) {
        // The strings above are in Qt's portable form, read the same in every language; keys()
        // turns them into the platform's form for the help texts.
        made->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
        // The window's shortcuts hold wherever the focus is inside it.
        made->setShortcutContext(Qt::WindowShortcut);
    }
    // The menus show titles only; the icons are the toolbar's.
    made->setIconVisibleInMenu(false);
    // The command's number is the slot, so all() lists the actions in the order of the enum and
    // not in that of the calls above. Making a command twice would replace the first action here
    // while it lived on in the window.
    m_actions[size_t(command)] = made;
    // A shortcut works only while its action belongs to some widget; adding it to the window makes
    // it work without any menu or button for it.
    if (m_window)
        m_window->addAction(made);
    return made;
}

QList<QAction *> WindowActions::all() const
{
    return QList<QAction *>(m_actions.begin(), m_actions.end());
}

void WindowActions::flip(LayoutSettings::Toggled pane)
{
    // Also pressed through its shortcut, so the batch rule is checked here again.
    if (m_models.batches.progress())
        return;
    // The new state is the opposite of what the layout says now, so no copy of it is kept here
    // that could fall behind.
    m_layout.setShown(pane, !m_layout.shown(pane));
}

void WindowActions::connectCommands()
{
    using C = Command;
    // This must stay a reference to the member. The handlers capture it by reference and run long
    // after this method has returned; a local copy would be gone by then.
    const ActionModels &models = m_models;
    // Handlers are joined to triggered(), which a click or a shortcut sends and setChecked() does
    // not, so refreshing a state never starts a command. With this object as context, they end
    // with it.
    const auto on = [this](Command command, auto handler) {
        connect(action(command), &QAction::triggered, this, handler);
    };
    // Copied into the handlers and asked at each trigger, so the answer is that of the moment and
    // not of the last refresh.
    const auto batchRuns = [&models] { return models.batches.progress().has_value(); };

    on(C::newModel, [&models, batchRuns] {
        if (!batchRuns())
            models.newModel.startNewModel();
    });
    on(C::openScript, [this] {
        if (m_window)
            LibraryPanels::openScripts(
                m_models.library, m_models.receiver, m_models.batches, m_window);
    });
    on(C::saveScript, [&models] { models.script.saveSource(); });
    on(C::preferences, [this] { Q_EMIT settingsRequested(); });
    on(C::quit, [this] {
        // Closing the window asks about unsaved text first; the application ends with it.
        if (m_window)
            m_window->close();
    });

    // Whether the sidebar shows is held here and not in the layout settings, so no signal in
    // follow() reports it and the refresh is called by hand. It comes before the signal, so a
    // listener finds the title already changed.
    on(C::toggleSidebar, [this] {
        m_sidebarShown = !m_sidebarShown;
        refresh();
        Q_EMIT sidebarShownChanged(m_sidebarShown);
    });
    on(C::parameters, [this] {
        if (m_models.script.script())
            flip(LayoutSettings::Toggled::parameters);
        refresh();
    });
    on(C::chat, [this] {
        flip(LayoutSettings::Toggled::agent);
        refresh();
    });
    on(C::source, [this] {
        flip(LayoutSettings::Toggled::code);
        refresh();
    });
    const std::pair<Command, StageTool> tools[]
        = {{C::move, StageTool::move}, {C::rotate, StageTool::rotate},
            {C::measure, StageTool::measure}, {C::paint, StageTool::paint}};
    for (const auto &[command, tool] : tools) {
        // The tool is copied into the handler, which outlives the loop and the table; naming it
        // anew also lets a structured binding be captured before C++20.
        on(command, [&models, batchRuns, tool = tool] {
            if (!batchRuns())
                models.stage.toggle(tool);
        });
    }
    on(C::clearMeasurement, [&models] { models.stage.setPicks({}); });
    on(C::previewQuality, [this] {
        if (m_models.script.script())
            m_models.builds.setPreviewing(!m_models.builds.previewing());
        // A checkable action flips its own mark before triggered() is sent. The refresh puts the
        // mark back to what the model says, also where the change was not made.
        refresh();
    });

    on(C::build, [&models] { models.builds.buildFinal(); });
    on(C::batch, [this, batchRuns] {
        // The enabled state stands in for the full list of conditions in refreshBuild(), so they
        // are written once; the batch itself is asked again, as it may have begun since.
        if (!batchRuns() && action(Command::batch)->isEnabled())
            Q_EMIT batchSheetRequested();
    });
    // The history is newest first: the previous build is the next older one.
    on(C::previousBuild, [&models] { models.history.step(1); });
    on(C::nextBuild, [&models] { models.history.step(-1); });
    on(C::frame, [&models, batchRuns] {
        if (!batchRuns() && models.builds.mesh())
            models.stage.frame();
    });
    on(C::renameBuild, [this, batchRuns] {
        if (!batchRuns() && m_window)
            RenameBuildPrompt::open(m_models.builds, m_models.history, m_window);
    });
    // Asks for neither a script nor a build and is not disabled by any refresh method, so the
    // timer's report can be copied even during a batch.
    on(C::copyTimings,
        [&models] { QApplication::clipboard()->setText(models.builds.buildTimer().report()); });
    on(C::copyPaint, [&models, batchRuns] {
        if (!batchRuns())
            models.paint.copyPaint();
    });
    on(C::pastePaint, [&models, batchRuns] {
        if (!batchRuns())
            models.paint.pastePaint();
    });
    on(C::erasePaint, [&models, batchRuns] {
        if (!batchRuns())
            models.paint.erasePaint();
    });
    const std::pair<Command, QString> exports[]
        = {{C::exportSTL, QStringLiteral("stl")}, {C::export3MF, QStringLiteral("3mf")}};
    for (const auto &[command, format] : exports) {
        on(command, [&models, batchRuns, format = format] {
            // Looked up at the trigger, so the export takes the build shown now. The check on the
            // next line must come before the value is taken out of the optional.
            const std::optional<Run> &run = models.builds.currentRun();
            if (!batchRuns() && run)
                models.buildExport.exportBuild(*run, format);
        });
    }
    on(C::website, [this] { Q_EMIT webPageRequested(website); });
}

// The edit commands are shared between text fields and the stage. They are not switched on and off
// by the refresh methods, since who takes them is known only at the trigger, from the focus.
void WindowActions::connectEditing()
{
    using C = Command;
    const std::pair<Command, EditRouting::Edit> edits[]
        = {{C::undo, EditRouting::Edit::undo}, {C::redo, EditRouting::Edit::redo},
            {C::cut, EditRouting::Edit::cut}, {C::copy, EditRouting::Edit::copy},
            {C::paste, EditRouting::Edit::paste}, {C::selectAll, EditRouting::Edit::selectAll}};
    for (const auto &[command, edit] : edits) {
        connect(action(command), &QAction::triggered, this, [this, edit = edit] {
            // The focused widget has the first claim, so Ctrl+Z in a text field does not also undo
            // a step of the stage. Cut, copy, paste and select all end here: if the widget does
            // not take them, nothing happens.
            if (EditRouting::run(QApplication::focusWidget(), edit))
                return;
            // Nothing that edits text has the focus: the steps of the stage are undone.
            if (edit == EditRouting::Edit::undo)
                m_undo->undo();
            else if (edit == EditRouting::Edit::redo)
                m_undo->redo();
        });
    }
}

// Every signal leads to the same full refresh, which reads the models afresh and keeps no count of
// what changed; several signals for one change cost time but do no harm. A refresh method that
// comes to read a new piece of state needs its signal added here, or its command stays stale.
void WindowActions::follow()
{
    const auto again = [this] { refresh(); };
    ScriptModel &script = m_models.script;
    connect(&script, &ScriptModel::scriptChanged, this, again);
    connect(&script, &ScriptModel::sessionChanged, this, again);
    connect(&m_models.parameters, &ScriptParameters::schemaChanged, this, again);
    BuildsModel &builds = m_models.builds;
    connect(&builds, &BuildsModel::statusChanged, this, again);
    connect(&builds, &BuildsModel::currentRunChanged, this, again);
    connect(&builds, &BuildsModel::meshRevisionChanged, this, again);
    connect(&builds, &BuildsModel::coloursRevisionChanged, this, again);
    connect(&builds, &BuildsModel::previewingChanged, this, again);
    StageTools &stage = m_models.stage;
    connect(&stage, &StageTools::stageToolChanged, this, again);
    connect(&stage, &StageTools::picksChanged, this, again);
    connect(&m_models.paint, &StagePaint::copiedPaintChanged, this, again);
    connect(&m_models.batches, &BatchModel::progressChanged, this, again);
    connect(&m_layout, &LayoutSettings::shownChanged, this, again);
}

// None of the four parts reads a title, state or icon that another has set, so their order does
// not matter.
void WindowActions::refresh()
{
    refreshFile();
    refreshView();
    refreshBuild();
    refreshExport();
}

// Replaces the whole icon, as the colour is fixed into its pixmaps. The accent marks what is in
// use, an open pane or the active tool; Build, Export and Send always pass false.
void WindowActions::tint(Command command, const QString &symbol, bool accented)
{
    // Taken at each call, so the pixmaps suit the screen the window is on at that time; 1.0 stands
    // in when there is no window.
    const qreal ratio = m_window ? m_window->devicePixelRatioF() : 1.0;
    const QColor colour = accented ? Theme::accent() : QColor(Theme::Colors::text);
    QIcon icon;
    for (const int side : {16, 22}) {
        icon.addPixmap(SymbolPixmap::tinted(symbol, side, colour, ratio));
        // The style's own greying barely lightens a dark symbol: a disabled one is drawn faint.
        icon.addPixmap(
            SymbolPixmap::tinted(symbol, side, Theme::Colors::textSubtle, ratio), QIcon::Disabled);
    }
    action(command)->setIcon(icon);
}

void WindowActions::refreshFile()
{
    using C = Command;
    const bool batchRuns = m_models.batches.progress().has_value();
    action(C::newModel)->setEnabled(!batchRuns);
    action(C::openScript)->setEnabled(!batchRuns);
    action(C::saveScript)->setEnabled(m_models.script.sourceDirty());
}

void WindowActions::refreshView()
{
    using C = Command;
    const bool batchRuns = m_models.batches.progress().has_value();
    const bool script = m_models.script.script().has_value();
    const bool mesh = m_models.builds.mesh() != nullptr;

    set(action(C::toggleSidebar), true,
        m_sidebarShown ? QStringLiteral("Hide Sidebar") : QStringLiteral("Show Sidebar"));

    struct Pane
    {
        Command command;
        LayoutSettings::Toggled toggled;
        QString name;
        QString symbol;
        QString help;
        // Set for Parameters alone, which has nothing to show without a script; the other two
        // panes are locked by a batch only.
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
        toggle->setToolTip(pane.help.arg(keys(toggle)));
        tint(pane.command, pane.symbol, shown);
    }

    // Idle and active texts stand side by side, so one row holds all that changes when its tool is
    // taken up or put down. Where symbol and help are alike in both, as for Move and Rotate, only
    // title and tint change.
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
    const std::optional<StageTool> &current = m_models.stage.stageTool();
    for (const Tool &tool : tools) {
        const bool active = current == tool.tool;
        QAction *button = action(tool.command);
        set(button, mesh && !batchRuns, active ? tool.active : tool.idle);
        const QString help = active ? tool.activeHelp : tool.idleHelp;
        button->setToolTip(help.contains(QLatin1String("%1")) ? help.arg(keys(button)) : help);
        tint(tool.command, active ? tool.activeSymbol : tool.idleSymbol, active);
    }
    action(C::clearMeasurement)->setEnabled(!m_models.stage.picks().isEmpty());

    const bool previewing = m_models.builds.previewing();
    QAction *quality = action(C::previewQuality);
    set(quality, script,
        previewing ? QStringLiteral("Preview Quality: On") : QStringLiteral("Preview Quality"));
    quality->setChecked(previewing);
}

void WindowActions::refreshBuild()
{
    using C = Command;
    const BuildsModel &builds = m_models.builds;
    const bool batchRuns = m_models.batches.progress().has_value();
    const bool script = m_models.script.script().has_value();
    const bool dirty = m_models.script.sourceDirty();
    const bool mesh = builds.mesh() != nullptr;
    const bool current = builds.currentRun().has_value();
    const std::optional<MeshColours> &colours = builds.colours();
    const bool handPaint = colours && colours->hasPaint();

    QAction *build = action(C::build);
    // All three must hold: a script, no unsaved text and no batch. Ctrl+B does nothing while one
    // fails, as a disabled action ignores its shortcut.
    build->setEnabled(script && !dirty && !batchRuns);
    build->setToolTip(dirty
            ? QStringLiteral("Save the script first (%1)").arg(keys(action(C::saveScript)))
            : QStringLiteral("Build (%1)").arg(keys(build)));
    tint(C::build, QStringLiteral("hammer"), false);
    // This state is also what the trigger in connectCommands() asks before it requests the sheet,
    // so a condition added here guards both.
    action(C::batch)->setEnabled(script && !dirty && !batchRuns
        && !builds.status().is(StudioStatus::Case::building)
        && !m_models.batches.parameters().isEmpty());
    action(C::previousBuild)->setEnabled(!batchRuns);
    action(C::nextBuild)->setEnabled(!batchRuns);
    action(C::frame)->setEnabled(mesh && !batchRuns);
    action(C::renameBuild)->setEnabled(current && !batchRuns);
    action(C::copyPaint)->setEnabled(handPaint && !batchRuns);
    // Paste needs paint copied earlier; Copy and Erase need hand paint on the build shown. So
    // after a copy, Paste stays on even when a build without paint is shown.
    action(C::pastePaint)->setEnabled(m_models.paint.hasCopiedPaint() && !batchRuns);
    action(C::erasePaint)->setEnabled(handPaint && !batchRuns);
}

void WindowActions::refreshExport()
{
    using C = Command;
    const std::optional<Run> &run = m_models.builds.currentRun();
    const bool batchRuns = m_models.batches.progress().has_value();
    // With no build shown the first test fails and the optional is not read. The same result
    // serves the two file formats, the export menu and sending.
    const bool exportable = run && run->isExportable() && !batchRuns;
    const bool preview = run && run->preview;
    const QString previewHelp
        = QStringLiteral("A preview is not the piece. Turn Preview off for the final build.");

    action(C::exportSTL)->setEnabled(exportable);
    action(C::export3MF)->setEnabled(exportable);
    QAction *exportMenu = action(C::exportMenu);
    exportMenu->setEnabled(exportable);
    // While a preview is shown the help says what to do instead of naming the button.
    exportMenu->setToolTip(preview ? previewHelp : QStringLiteral("Export"));
    tint(C::exportMenu, QStringLiteral("square.and.arrow.up"), false);
    QAction *sendMenu = action(C::sendMenu);
    sendMenu->setEnabled(exportable);
    sendMenu->setToolTip(preview ? previewHelp : QStringLiteral("Send to slicer"));
    tint(C::sendMenu, QStringLiteral("paperplane"), false);
}
