#pragma once

#include "App/Studio/GroupNaming.h"

#include <QDialog>

class LibraryGroups;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that names a new group (with the project that goes into it) or renames a group.
// The groups check the name: a refusal shows its message under the field and the sheet
// stays open with the text as typed; a success closes it.
class GroupNameSheet : public QDialog
{
    Q_OBJECT

public:
    GroupNameSheet(LibraryGroups &groups, GroupNaming naming, QWidget *parent = nullptr);

    const GroupNaming &naming() const { return m_naming; }
    // Create or Rename, and Return in the field.
    void commit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();

    LibraryGroups &m_groups;
    GroupNaming m_naming;
    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_confirm;
};
