#include "App/Window/SendMenu.h"

#include "App/Theme/PlainText.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/SlicerHandOff.h"

SendMenu::SendMenu(const ServiceSettings &services, const BatchModel &batches,
    SlicerHandOff &handOff, QWidget *parent)
    : QMenu(parent)
    , m_services(services)
    , m_batches(batches)
    , m_handOff(handOff)
{
    setObjectName(QStringLiteral("sendMenu"));
    connect(&services, &ServiceSettings::slicersChanged, this, &SendMenu::refresh);
    refresh();
}

void SendMenu::refresh()
{
    clear();
    const QList<Slicer> &slicers = m_services.slicers();
    if (slicers.isEmpty()) {
        addAction(QStringLiteral("Add a slicer in Settings"))->setEnabled(false);
        return;
    }
    for (const Slicer &slicer : slicers) {
        QAction *item = addAction(PlainText::action(slicer.name));
        connect(item, &QAction::triggered, this, [this, slicer] {
            if (!m_batches.progress())
                m_handOff.sendToSlicer(slicer);
        });
    }
}
