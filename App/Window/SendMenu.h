#pragma once

#include <QMenu>

class BatchModel;
class ServiceSettings;
class SlicerHandOff;

// The toolbar's Send menu: one item per slicer in the user's order, each handing a copy of the
// build on the stage to that slicer. Without a slicer it holds one item that cannot be chosen.
class SendMenu : public QMenu
{
    Q_OBJECT

public:
    SendMenu(const ServiceSettings &services, const BatchModel &batches, SlicerHandOff &handOff,
        QWidget *parent = nullptr);

private:
    void refresh();

    const ServiceSettings &m_services;
    const BatchModel &m_batches;
    SlicerHandOff &m_handOff;
};
