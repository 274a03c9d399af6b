#include "App/Window/MainPanes.h"

#include "App/Editor/ScriptPane.h"
#include "App/Inspector/InspectorView.h"
#include "App/Window/LibrarySidebar.h"
#include "App/Window/PanePlaceholder.h"

namespace {

// Each pane is named after what it shows, as its placeholder is.
QWidget *named(QWidget *pane, const QString &name)
{
    pane->setObjectName(name);
    return pane;
}

} // namespace

MainPanes MainPanes::make(Studio &studio, QWidget *parent)
{
    MainPanes panes;
    panes.sidebar = named(new LibrarySidebar(studio, parent), QStringLiteral("Library"));
    panes.stage = new PanePlaceholder(QStringLiteral("Stage"), parent);
    panes.source = named(new ScriptPane(studio, parent), QStringLiteral("Source"));
    panes.strip = new PanePlaceholder(QStringLiteral("History"), parent);
    panes.inspector = named(new InspectorView(studio, parent), QStringLiteral("Parameters"));
    panes.chat = new PanePlaceholder(QStringLiteral("Agent"), parent);
    return panes;
}
