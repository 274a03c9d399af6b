/*
 * Assembles a row's line from calls its subclass makes, whose order is the order on the line. The
 * constructor makes the name field without placing it, so the subclass can size it and choose its
 * stretch before adding it.
 */
#include "App/Printing/PaneRow.h"

#include "App/Printing/PaneParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

PaneRow::PaneRow(QWidget *parent)
    : QWidget(parent)
    , m_line(new QHBoxLayout(this))
{
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(spacing);
    m_name = textField(QStringLiteral("name"), QStringLiteral("Name"));
}

QLineEdit *PaneRow::textField(const QString &objectName, const QString &label)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    return field;
}

void PaneRow::addField(QWidget *field, int stretch)
{
    m_line->addWidget(field, stretch);
}

void PaneRow::addRemoveButton(const QString &help)
{
    m_remove = PaneParts::removeButton(help, this);
    // The id is read at the click, so it names the item shown then.
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeAsked(id()); });
    m_line->addWidget(m_remove);
}

void PaneRow::showText(QLineEdit *field, const QString &text)
{
    // Setting a text moves the cursor to the end, even when the text is the same.
    if (field->text() != text)
        field->setText(text);
}
