/*
 * Shows the slicers of the service settings as editable rows and sends every change back there. An
 * edit in a row becomes a new list for the settings; their change signals come back through
 * follow(), which refreshes or rebuilds the rows and then refills the default choice. Rows are
 * matched to slicers by id, while the default slicer is stored by name.
 */
#include "App/Printing/SlicersPane.h"

#include "App/Printing/PaneParts.h"
#include "App/Printing/SlicerRow.h"
#include "App/Studio/ServiceSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Where the applications of the system are listed.
const QString applications = QStringLiteral("/usr/share/applications");

} // namespace

SlicersPane::SlicersPane(ServiceSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(PaneParts::title(QStringLiteral("Slicers"), this));
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    column->addLayout(m_list);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *addApp = new QPushButton(QStringLiteral("Add app…"), this);
    addApp->setObjectName(QStringLiteral("addApp"));
    // If the pane sits in a dialog, an auto-default button could be clicked by Enter in a text
    // field.
    addApp->setAutoDefault(false);
    connect(addApp, &QPushButton::clicked, this, &SlicersPane::chooseApp);
    buttons->addWidget(addApp);
    auto *addCommand = new QPushButton(QStringLiteral("Add command"), this);
    addCommand->setObjectName(QStringLiteral("addCommand"));
    addCommand->setAutoDefault(false);
    addCommand->setToolTip(QStringLiteral("A CLI slicer; the file path goes last"));
    connect(addCommand, &QPushButton::clicked, &settings, &ServiceSettings::addSlicerCommand);
    buttons->addWidget(addCommand);
    buttons->addStretch(1);
    m_default = new QComboBox(this);
    m_default->setObjectName(QStringLiteral("defaultSlicer"));
    m_default->setAccessibleName(QStringLiteral("Default"));
    m_default->setToolTip(QStringLiteral("Default slicer for printers that do not name one"));
    m_default->setFixedWidth(140);
    // Only a user's pick emits activated, so the clearing and refilling in followDefault() never
    // writes a default back.
    connect(m_default, &QComboBox::activated, this,
        [this](int index) { m_settings.setDefaultSlicer(m_default->itemData(index).toString()); });
    buttons->addWidget(m_default);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(&settings, &ServiceSettings::slicersChanged, this, &SlicersPane::follow);
    connect(&settings, &ServiceSettings::defaultSlicerChanged, this, &SlicersPane::followDefault);
    follow();
}

void SlicersPane::follow()
{
    const QList<Slicer> &slicers = m_settings.slicers();
    // Rows are kept only when the ids match in number and order. With rows A, B, the list A, B
    // refreshes them in place; B, A or A, B, C rebuilds them all.
    bool same = slicers.size() == m_rows.size();
    // Testing "same" first ends the loop before any index is read when the sizes differ.
    for (qsizetype at = 0; same && at < slicers.size(); ++at)
        same = slicers.at(at).id == m_rows.at(at)->id();
    if (same) {
        for (qsizetype at = 0; at < slicers.size(); ++at)
            m_rows.at(at)->showSlicer(slicers.at(at));
    } else {
        // Deletes the rows at once, so this branch must not run inside a signal of one of them. An
        // edit leaves the ids as they are and so takes the branch above.
        qDeleteAll(m_rows);
        m_rows.clear();
        for (const Slicer &slicer : slicers) {
            auto *row = new SlicerRow(slicer, this);
            connect(row, &SlicerRow::edited, this, [this](const Slicer &edited) {
                // Works on a copy and looks the slicer up by its id, not its place; if the id is
                // no longer in the list, the list goes back unchanged.
                QList<Slicer> list = m_settings.slicers();
                for (Slicer &slicer : list) {
                    if (slicer.id == edited.id)
                        slicer = edited;
                }
                m_settings.setSlicers(list);
            });
            // Queued: the row that asks goes with the list it changes.
            connect(row, &SlicerRow::removeAsked, &m_settings, &ServiceSettings::deleteSlicer,
                Qt::QueuedConnection);
            m_list->addWidget(row);
            // A row added to a shown pane would otherwise appear only after the next event round.
            row->show();
            m_rows.append(row);
        }
    }
    // Needed in both cases, since a renamed slicer keeps its row but changes an entry of the
    // default choice.
    followDefault();
}

void SlicersPane::followDefault()
{
    const QList<Slicer> &slicers = m_settings.slicers();
    m_default->clear();
    for (const Slicer &slicer : slicers)
        m_default->addItem(slicer.name, slicer.name);
    // When no slicer bears the stored name, findData gives -1 and the box shows no choice; of two
    // with the same name, the first is taken.
    m_default->setCurrentIndex(m_default->findData(m_settings.defaultSlicer()));
    m_default->setVisible(!slicers.isEmpty());
}

void SlicersPane::chooseApp()
{
    // The pointer turns null once the closed panel is deleted. The visibility test covers the time
    // between closing and deletion, when a new panel may already open.
    if (m_chooser && m_chooser->isVisible())
        return;
    auto *chooser = new QFileDialog(this, QStringLiteral("Add app"), applications);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setNameFilters({QStringLiteral("Applications (*.desktop *.AppImage *.appimage)"),
        QStringLiteral("Any program (*)")});
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    connect(chooser, &QFileDialog::fileSelected, &m_settings, &ServiceSettings::addSlicer);
    m_chooser = chooser;
    // Returns at once; the chosen file arrives later through fileSelected, and cancelling adds
    // nothing.
    chooser->open();
}
