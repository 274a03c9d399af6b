#include "App/Printing/PrinterRow.h"

#include "App/Theme/NumberField.h"
#include "App/Theme/Theme.h"

#include <QComboBox>
#include <QLineEdit>

PrinterRow::PrinterRow(const Printer &printer, const QList<Slicer> &slicers, QWidget *parent)
    : PaneRow(parent)
    , m_printer(printer)
{
    QLineEdit *name = nameField();
    name->setMinimumWidth(110);
    name->setMaximumWidth(170);
    connect(name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_printer.name = text;
        Q_EMIT edited(m_printer);
    });
    addField(name, 1);

    const QStringList sides {
        QStringLiteral("Width"), QStringLiteral("Depth"), QStringLiteral("Height")};
    for (qsizetype axis = 0; axis < sides.size(); ++axis) {
        auto *field = new NumberField(this);
        field->setObjectName(sides.at(axis));
        field->setToolTip(sides.at(axis));
        field->setAccessibleName(sides.at(axis));
        field->setFixedWidth(52);
        // As tall as the name beside it.
        field->setFont(Theme::Fonts::sm());
        field->setFixedHeight(name->sizeHint().height());
        connect(field, &NumberField::valueEdited, this, [this, axis](double value) {
            // Stored as typed; the fit check reads 0 or less as no limit.
            while (m_printer.bed.size() <= axis)
                m_printer.bed.append(0);
            m_printer.bed[axis] = value;
            Q_EMIT edited(m_printer);
        });
        addField(field);
        m_bed.append(field);
    }

    m_slicer = new QComboBox(this);
    m_slicer->setObjectName(QStringLiteral("slicer"));
    m_slicer->setAccessibleName(QStringLiteral("Slicer"));
    m_slicer->setToolTip(QStringLiteral("Slicer for this printer"));
    m_slicer->setFixedWidth(110);
    m_slicer->addItem(QStringLiteral("Default"), QString());
    for (const Slicer &slicer : slicers)
        m_slicer->addItem(slicer.name, slicer.name);
    connect(m_slicer, &QComboBox::activated, this, [this](int index) {
        m_printer.slicer = m_slicer->itemData(index).toString();
        Q_EMIT edited(m_printer);
    });
    addField(m_slicer);

    addRemoveButton(QStringLiteral("Remove printer"));
    showPrinter(printer);
}

void PrinterRow::showPrinter(const Printer &printer)
{
    m_printer = printer;
    showText(nameField(), printer.name);
    for (qsizetype axis = 0; axis < m_bed.size(); ++axis)
        m_bed.at(axis)->setValue(printer.bed.value(axis));
    // A slicer the list no longer names selects no option.
    m_slicer->setCurrentIndex(m_slicer->findData(printer.slicer));
}
