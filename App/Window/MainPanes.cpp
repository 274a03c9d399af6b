/*
 * Creates the six panes from the models of the Studio and hands them back as plain widgets, which
 * MainLayout then arranges. The panes work on models the Studio gives out, so they share state
 * through those and not through each other.
 */
#include "App/Window/MainPanes.h"

#include "App/Chat/ChatPane.h"
#include "App/Editor/ScriptPane.h"
#include "App/History/HistoryStrip.h"
#include "App/Inspector/InspectorView.h"
#include "App/Sidebar/LibrarySidebar.h"
#include "App/Stage/Stage.h"
#include "App/Studio/Studio.h"
#include "App/Window/PanePlaceholder.h"

namespace {

// Each pane is named after what it shows, as its placeholder is.
QWidget *named(QWidget *pane, const QString &name)
{
    pane->setObjectName(name);
    return pane;
}

} // namespace

MainPanes MainPanes::make(Studio &studio, QWidget *parent, ProvidersModel *providers)
{
    MainPanes panes;
    auto *sidebar = new LibrarySidebar(studio.library(), studio.libraryGroups(),
        studio.newModelForm(), studio.projectActions(), studio.receiver(), studio.scriptModel(),
        studio.batches(), studio.environment().home, parent);
    panes.sidebar = named(sidebar, QStringLiteral("Library"));
    // The stage gets a question to ask instead of a fixed answer, so it can learn of an OpenSCAD
    // found later. The lambda holds the studio by reference, which must therefore outlive the
    // stage.
    panes.stage = named(new Stage(
                            studio.scriptModel(), studio.builds(), studio.stageTools(),
                            studio.stagePaint(), studio.services(), studio.exports(),
                            [&studio] { return studio.openscad().missing(); }, parent),
        QStringLiteral("Stage"));
    panes.source
        = named(new ScriptPane(studio.scriptModel(), studio.builds(), studio.library(), parent),
            QStringLiteral("Source"));
    const HistoryModels history {studio.builds(), studio.history(), studio.quickLook(),
        studio.buildDrag(), studio.buildExport(), studio.platesExport(), studio.stagePaint(),
        studio.store()};
    panes.strip = named(new HistoryStrip(history, parent), QStringLiteral("History"));
    panes.inspector = named(
        new InspectorView(studio.scriptModel(), studio.parameters(), studio.builds(), parent),
        QStringLiteral("Parameters"));
    // The chat model receives the providers before the pane that uses both is made. The
    // placeholder gets the same title, "Agent", so the chat field is never null and the layout
    // needs no special case.
    if (providers) {
        studio.chat().setProviders(*providers);
        panes.chat = named(new ChatPane(studio.chat(), studio.scriptModel(), *providers, parent),
            QStringLiteral("Agent"));
    } else
        panes.chat = new PanePlaceholder(QStringLiteral("Agent"), parent);
    return panes;
}
