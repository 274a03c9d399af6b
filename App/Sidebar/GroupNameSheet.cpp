/*
 * One dialog serves both creating and renaming: the kind in m_naming decides the title, the
 * starting text, the button and the call made on the groups. Typing runs follow(), which enables
 * or disables the button, and confirming runs commit(), which closes the sheet unless the groups
 * throw.
 */
#include "App/Sidebar/GroupNameSheet.h"

#include "App/Studio/LibraryGroups.h"
#include "App/Theme/SheetParts.h"

#include "WexaCore/Support/Error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GroupNameSheet::GroupNameSheet(LibraryGroups &groups, GroupNaming naming, QWidget *parent)
    : QDialog(parent)
    , m_groups(groups)
    , m_naming(std::move(naming))
{
    const bool renaming = m_naming.kind == GroupNaming::Kind::rename;
    setWindowTitle(renaming ? QStringLiteral("Rename Group") : QStringLiteral("New Group"));
    setFixedWidth(360);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(SheetParts::heading(windowTitle(), this));

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Group name"));
    m_field->setAccessibleName(QStringLiteral("Group name"));
    if (renaming)
        m_field->setText(m_naming.value);
    column->addWidget(m_field);

    m_error = SheetParts::error(this);
    column->addWidget(m_error);

    m_confirm = SheetParts::buttons(
        this, column, renaming ? QStringLiteral("Rename") : QStringLiteral("Create"));

    connect(m_confirm, &QPushButton::clicked, this, &GroupNameSheet::commit);
    connect(m_field, &QLineEdit::returnPressed, this, &GroupNameSheet::commit);
    connect(m_field, &QLineEdit::textChanged, this, &GroupNameSheet::follow);
    // The starting text was set before textChanged was connected, so the button is matched to it
    // by hand: off for a new group's empty field, on for a rename that starts with the old name.
    follow();
}

// A name of spaces alone counts as empty. Trimming serves this test only; commit() passes the text
// as typed.
void GroupNameSheet::follow()
{
    m_confirm->setEnabled(!m_field->text().trimmed().isEmpty());
}

void GroupNameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

// The previous refusal is cleared first, so a second try does not run under an old message. A
// rename passes the old name from m_naming to say which group is meant.
void GroupNameSheet::commit()
{
    SheetParts::showError(m_error, std::nullopt);
    try {
        if (m_naming.kind == GroupNaming::Kind::rename)
            m_groups.renameGroup(m_naming.value, m_field->text());
        else
            m_groups.createGroup(m_field->text());
    } catch (const TolvanError &error) {
        // Returning here skips accept(), which keeps the sheet and its text for another try.
        // Exceptions of other types are not caught.
        SheetParts::showError(m_error, error.message());
        m_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}
