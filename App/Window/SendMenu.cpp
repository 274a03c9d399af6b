#include "App/Window/SendMenu.h"

#include "App/Theme/PlainText.h"

#include "App/Studio/Studio.h"

SendMenu::SendMenu(Studio &studio, QWidget *parent)
    : QMenu(parent)
    , m_studio(studio)
{
    setObjectName(QStringLiteral("sendMenu"));
    connect(&studio.services(), &ServiceSettings::slicersChanged, this, &SendMenu::refresh);
    refresh();
}

void SendMenu::refresh()
{
    clear();
    const QList<Slicer> &slicers = m_studio.services().slicers();
    if (slicers.isEmpty()) {
        addAction(QStringLiteral("Add a slicer in Settings"))->setEnabled(false);
        return;
    }
    for (const Slicer &slicer : slicers) {
        QAction *item = addAction(PlainText::action(slicer.name));
        connect(item, &QAction::triggered, this, [this, slicer] {
            if (!m_studio.batches().progress())
                m_studio.exports().sendToSlicer(slicer);
        });
    }
}
