/*
 * Builds a name sheet in two stages: the constructor lays out the heading, the note and the name
 * row, then a derived sheet adds its own widgets and ends with addButtons(). Edits go out through
 * the `setName` callback, and showName() brings the model's state back. addButtons() must come
 * before showName(), because the error label and the button are null until then.
 */
#include "App/Sidebar/LibraryNameSheet.h"

#include "App/Theme/SheetParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LibraryNameSheet::LibraryNameSheet(const QString &title, const QString &note, Qt::TextFormat format,
    const QString &name, const QString &placeholder, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setFixedWidth(420);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(16);

    auto *headingBlock = new QVBoxLayout;
    headingBlock->setSpacing(4);
    headingBlock->addWidget(SheetParts::heading(title, this));
    // Created empty so that the format is in place before the text arrives; the note is then never
    // read in another format.
    QLabel *noteLabel = SheetParts::note(QString(), this);
    noteLabel->setTextFormat(format);
    noteLabel->setText(note);
    headingBlock->addWidget(noteLabel);
    m_column->addLayout(headingBlock);

    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_field = new QLineEdit(name, this);
    m_field->setPlaceholderText(placeholder);
    m_form->addRow(QStringLiteral("Name"), m_field);
    m_column->addLayout(m_form);
}

// `model` is the context of all three connections, so the callbacks stop when it is destroyed,
// even with the sheet still open.
void LibraryNameSheet::addButtons(QObject *model, const QString &confirmText,
    std::function<void()> confirm, std::function<void(const QString &)> setName)
{
    m_error = SheetParts::error(this);
    m_column->addWidget(m_error);
    m_confirm = SheetParts::buttons(this, m_column, confirmText);
    connect(m_confirm, &QPushButton::clicked, model, [confirm] { confirm(); });
    connect(m_field, &QLineEdit::returnPressed, model, confirm);
    // textEdited reports typing but not setText(), so a name written by showName() is not sent
    // back to the model.
    connect(m_field, &QLineEdit::textEdited, model, std::move(setName));
}

void LibraryNameSheet::showName(
    const QString &name, bool confirmable, const std::optional<QString> &error)
{
    // Writing the same text again would move the cursor to the end, which would disturb someone
    // typing in the middle of the name.
    if (m_field->text() != name)
        m_field->setText(name);
    m_confirm->setEnabled(confirmable);
    SheetParts::showError(m_error, error);
}

void LibraryNameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}
