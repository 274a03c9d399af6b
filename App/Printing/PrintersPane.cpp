/*
 * Lists the settings' printers as rows and writes the users' edits back to the settings. An edited
 * row hands over its whole printer, which is put into a copy of the list and given to the
 * settings. follow() runs when the settings report a change of printers or slicers, and either
 * refreshes the existing rows or rebuilds them all.
 */
#include "App/Printing/PrintersPane.h"

#include "App/Printing/PaneParts.h"
#include "App/Printing/PrinterRow.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Theme/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrintersPane::PrintersPane(ServiceSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(PaneParts::title(QStringLiteral("Printers"), this));
    header->addStretch(1);
    auto *add = new QPushButton(QStringLiteral("Add printer"), this);
    add->setObjectName(QStringLiteral("addPrinter"));
    add->setFont(Theme::Fonts::sm());
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, &settings, &ServiceSettings::addPrinter);
    header->addWidget(add);
    column->addLayout(header);

    m_headings = PrinterRow::headings(this);
    column->addWidget(m_headings);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    column->addLayout(m_list);

    m_limit = new QCheckBox(QStringLiteral("Warn above MakerWorld's 240 × 235 mm footprint"), this);
    m_limit->setObjectName(QStringLiteral("wexaLimit"));
    m_limit->setToolTip(QStringLiteral(
        "MakerWorld arranges parts up to 240 × 235 mm; bigger ones cannot be published as one "
        "plate"));
    // The box and the setting follow each other without going round in circles, as setChecked()
    // emits toggled only when the state really changes.
    connect(m_limit, &QCheckBox::toggled, &settings, &ServiceSettings::setWexaLimit);
    connect(&settings, &ServiceSettings::wexaLimitChanged, this,
        [this] { m_limit->setChecked(m_settings.wexaLimit()); });
    column->addWidget(m_limit);
    column->addStretch(1);

    connect(&settings, &ServiceSettings::printersChanged, this, &PrintersPane::follow);
    connect(&settings, &ServiceSettings::slicersChanged, this, &PrintersPane::follow);
    m_limit->setChecked(settings.wexaLimit());
    follow();
}

void PrintersPane::follow()
{
    const QList<Printer> &printers = m_settings.printers().items;
    QStringList slicerNames;
    for (const Slicer &slicer : m_settings.slicers())
        slicerNames.append(slicer.name);
    // Rows are kept only if the slicer names and the printers' ids match in the same order. A new
    // bed width for one printer just refreshes its row; printers A, B turned into B, A rebuild
    // both. New slicer names need a rebuild because a row fills its slicer box only when
    // constructed. The size is compared first, which keeps the loop's index within both lists.
    bool same = slicerNames == m_slicerNames && printers.size() == m_rows.size();
    for (qsizetype at = 0; same && at < printers.size(); ++at)
        same = printers.at(at).id == m_rows.at(at)->id();
    m_headings->setVisible(!printers.isEmpty());
    if (same) {
        for (qsizetype at = 0; at < printers.size(); ++at)
            m_rows.at(at)->showPrinter(printers.at(at));
        return;
    }
    m_slicerNames = slicerNames;
    // Deletes the rows at once, which also takes them out of the layout. The list still holds the
    // dead pointers until it is cleared.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const Printer &printer : printers) {
        auto *row = new PrinterRow(printer, m_settings.slicers(), this);
        // A row never changes its printer's id, so an edit by itself gives follow() no new id to
        // rebuild for, and the field being typed in can stay.
        connect(row, &PrinterRow::edited, this, [this](const Printer &edited) {
            PrinterList list = m_settings.printers();
            list.upsert(edited);
            m_settings.setPrinters(list);
        });
        // Queued: the row that asks goes with the list it changes.
        connect(row, &PrinterRow::removeAsked, &m_settings, &ServiceSettings::deletePrinter,
            Qt::QueuedConnection);
        m_list->addWidget(row);
        // A row added to a shown pane would otherwise appear only after the next event round.
        row->show();
        // Appended in the printers' order, which the comparison and the refresh by index rely on.
        m_rows.append(row);
    }
}
