#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QFileDialog>

class QComboBox;
class QVBoxLayout;
class ServiceSettings;
class SlicerRow;

// The slicers pane of the settings window: a row for each slicer, "Add app…" (a file panel for
// an application, window-modal and opened with open()), "Add command", and the default slicer's
// choice while there is a slicer. It holds no state: every edit goes to the service settings,
// which store it at once, and the rows follow what they hold.
class SlicersPane : public QWidget
{
    Q_OBJECT

public:
    explicit SlicersPane(ServiceSettings &settings, QWidget *parent = nullptr);

    const QList<SlicerRow *> &rows() const { return m_rows; }
    QComboBox *defaultChoice() const { return m_default; }
    // The file panel of "Add app…" while it is open.
    QFileDialog *chooser() const { return m_chooser; }

private:
    void follow();
    void followDefault();
    void chooseApp();

    ServiceSettings &m_settings;
    QVBoxLayout *m_list;
    QList<SlicerRow *> m_rows;
    QComboBox *m_default;
    QPointer<QFileDialog> m_chooser;
};
