#pragma once

#include <QList>
#include <QWidget>

class PrinterRow;
class QCheckBox;
class QVBoxLayout;
class ServiceSettings;

// The printers pane of the settings window: a row for each printer of the list under the
// columns' headings, "Add printer", and the switch of the MakerWorld footprint warning. It holds no
// state: every edit goes to the service settings, which store it at once, and the rows follow what
// they hold.
class PrintersPane : public QWidget
{
    Q_OBJECT

public:
    explicit PrintersPane(ServiceSettings &settings, QWidget *parent = nullptr);

    const QList<PrinterRow *> &rows() const { return m_rows; }

private:
    // New rows when the printers or the slicers they offer changed in number or order; else the
    // rows show the new values, so a field being typed in keeps its focus.
    void follow();

    ServiceSettings &m_settings;
    QWidget *m_headings;
    QVBoxLayout *m_list;
    QList<PrinterRow *> m_rows;
    QCheckBox *m_limit;
    QStringList m_slicerNames;
};
