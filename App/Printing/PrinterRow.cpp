/*
 * Keeps a copy of one printer and edits it through the row's controls. A user's edit changes the
 * copy first and then sends the whole printer out with edited(); showPrinter() goes the other way,
 * replacing the copy and refreshing the controls. The headings are built from the same widths,
 * spacing and side names as the rows, which is what keeps the columns in line.
 */
#include "App/Printing/PrinterRow.h"

#include "App/Printing/PaneParts.h"
#include "App/Theme/NumberField.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The columns' widths, shared by the rows and the headings over them.
constexpr int nameMinimum = 110;
constexpr int nameMaximum = 170;
constexpr int sideWidth = 52;
constexpr int slicerWidth = 110;

// The order is that of the bed's values: index 0 is Width, 1 is Depth and 2 is Height. The words
// also serve as headings, object names and tooltips, so reordering them changes which value a
// field edits.
const QStringList &sides()
{
    static const QStringList names {
        QStringLiteral("Width"), QStringLiteral("Depth"), QStringLiteral("Height")};
    return names;
}

} // namespace

QWidget *PrinterRow::headings(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("headings"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(PaneRow::spacing);
    const auto heading = [row, line](const QString &text, int stretch) {
        auto *label = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::xs(), row);
        label->setObjectName(text);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        // Sized as the field under it, which stretches as a line edit does.
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        line->addWidget(label, stretch);
        return label;
    };
    QLabel *name = heading(QStringLiteral("Name"), 1);
    name->setMinimumWidth(nameMinimum);
    name->setMaximumWidth(nameMaximum);
    for (const QString &side : sides()) {
        QLabel *label = heading(side, 0);
        label->setFixedWidth(sideWidth);
        // For "Width" this reads "The bed's width in millimetres".
        label->setToolTip(
            QStringLiteral("The bed's ") + side.toLower() + QStringLiteral(" in millimetres"));
    }
    heading(QStringLiteral("Slicer"), 0)->setFixedWidth(slicerWidth);
    // The remove buttons' column, kept by one that is never shown.
    QToolButton *end = PaneParts::removeButton(QString(), row);
    QSizePolicy policy = end->sizePolicy();
    // A layout gives a hidden widget no room unless its policy keeps its size. Without this the
    // headings would spread into the remove buttons' column and no longer stand over their fields.
    policy.setRetainSizeWhenHidden(true);
    end->setSizePolicy(policy);
    end->hide();
    line->addWidget(end);
    return row;
}

PrinterRow::PrinterRow(const Printer &printer, const QList<Slicer> &slicers, QWidget *parent)
    : PaneRow(parent)
    , m_printer(printer)
{
    QLineEdit *name = nameField();
    name->setMinimumWidth(nameMinimum);
    name->setMaximumWidth(nameMaximum);
    // textEdited comes from the user's typing and not from setText(), so showPrinter() does not
    // report an edit.
    connect(name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_printer.name = text;
        Q_EMIT edited(m_printer);
    });
    addField(name, 1);

    for (qsizetype axis = 0; axis < sides().size(); ++axis) {
        const QString &side = sides().at(axis);
        auto *field = new NumberField(this);
        field->setObjectName(side);
        field->setToolTip(side);
        field->setAccessibleName(side);
        field->setFixedWidth(sideWidth);
        // As tall as the name beside it.
        field->setFont(Theme::Fonts::sm());
        field->setFixedHeight(name->sizeHint().height());
        // A bed with fewer values is filled with zeros up to the edited side: typing 250 as the
        // Height of an empty bed stores 0, 0, 250.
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
    m_slicer->setFixedWidth(slicerWidth);
    // The stored name is kept as item data, apart from the visible text, so "Default" itself is
    // never saved as the slicer; choosing it stores an empty name.
    m_slicer->addItem(QStringLiteral("Default"), QString());
    for (const Slicer &slicer : slicers)
        m_slicer->addItem(slicer.name, slicer.name);
    // activated comes only from a user's choice, so setting the index in showPrinter() sends
    // nothing back.
    connect(m_slicer, &QComboBox::activated, this, [this](int index) {
        m_printer.slicer = m_slicer->itemData(index).toString();
        Q_EMIT edited(m_printer);
    });
    addField(m_slicer);

    addRemoveButton(QStringLiteral("Remove printer"));
    // Comes last because it fills the name field, the bed fields and the slicer box, which must
    // all exist by then.
    showPrinter(printer);
}

void PrinterRow::showPrinter(const Printer &printer)
{
    // The copy is replaced before the controls, so the next edit of one field carries the other
    // values of the printer now shown.
    m_printer = printer;
    showText(nameField(), printer.name);
    // A side the bed has no value for shows as 0.
    for (qsizetype axis = 0; axis < m_bed.size(); ++axis)
        m_bed.at(axis)->setValue(printer.bed.value(axis));
    // A slicer the list no longer names selects no option.
    m_slicer->setCurrentIndex(m_slicer->findData(printer.slicer));
}
