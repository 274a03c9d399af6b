#include "App/Window/MainPanes.h"

#include "App/Window/PanePlaceholder.h"

MainPanes MainPanes::make(Studio &, QWidget *parent)
{
    MainPanes panes;
    panes.sidebar = new PanePlaceholder(QStringLiteral("Library"), parent);
    panes.stage = new PanePlaceholder(QStringLiteral("Stage"), parent);
    panes.source = new PanePlaceholder(QStringLiteral("Source"), parent);
    panes.strip = new PanePlaceholder(QStringLiteral("History"), parent);
    panes.inspector = new PanePlaceholder(QStringLiteral("Parameters"), parent);
    panes.chat = new PanePlaceholder(QStringLiteral("Agent"), parent);
    return panes;
}
