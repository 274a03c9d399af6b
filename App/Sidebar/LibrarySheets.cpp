/*
 * Keeps three dialogs and three model fields in step, in both directions. A model's signal runs a
 * follow function, which compares the open sheet with the field, dismisses a sheet that no longer
 * fits and presents a new one. A sheet that the user closes clears the field through its finished
 * signal. In both directions the sheet pointer is nulled before anything is signalled, which stops
 * one side from answering the other endlessly.
 */
#include "App/Sidebar/LibrarySheets.h"

#include "App/Sidebar/GroupNameSheet.h"
#include "App/Sidebar/NewModelSheet.h"
#include "App/Sidebar/RenameSheet.h"
#include "App/Studio/LibraryGroups.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/NewModelForm.h"
#include "App/Studio/ProjectActions.h"

#include <QWidget>

namespace {

// Opens a sheet window-modal on its window; it goes when it closes.
template <typename Sheet> Sheet *present(Sheet *sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

// The pointer is nulled before done(), which emits finished at once. The handler then sees that
// the sheet is no longer the current one and leaves the field alone, as it may already hold the
// next request.
template <typename Sheet> void dismiss(QPointer<Sheet> &sheet)
{
    if (!sheet)
        return;
    Sheet *closing = sheet;
    sheet = nullptr;
    closing->done(QDialog::Rejected);
}

} // namespace

// Owned by the window. The signals report only later changes, so each follow function also runs
// once here to present what a model already asks for.
LibrarySheets::LibrarySheets(LibraryModel &library, LibraryGroups &groups, NewModelForm &newModel,
    ProjectActions &actions, QString home, QWidget *window)
    : QObject(window)
    , m_library(library)
    , m_groups(groups)
    , m_newModelForm(newModel)
    , m_actions(actions)
    , m_home(std::move(home))
    , m_window(window)
{
    connect(&groups, &LibraryGroups::namingGroupChanged, this, &LibrarySheets::followGroup);
    connect(&newModel, &NewModelForm::showNewModelChanged, this, &LibrarySheets::followNewModel);
    connect(&actions, &ProjectActions::renamingChanged, this, &LibrarySheets::followRename);
    followGroup();
    followNewModel();
    followRename();
}

// A sheet that already matches the request stays, and with it the typed text. If the request moves
// from renaming A to renaming B, A's sheet is dismissed without clearing the field, and B's is
// opened.
void LibrarySheets::followGroup()
{
    const std::optional<GroupNaming> &naming = m_groups.namingGroup();
    if (m_group && naming && m_group->naming() == *naming)
        return;
    dismiss(m_group);
    if (!naming)
        return;
    m_group = present(new GroupNameSheet(m_groups, *naming, m_window));
    // `sheet` is captured for comparison only. Nulling m_group first means that the followGroup()
    // set off by clearing the field finds neither a sheet nor a request and does nothing.
    connect(m_group, &QDialog::finished, this, [this, sheet = m_group.data()] {
        if (m_group == sheet) {
            m_group = nullptr;
            m_groups.setNamingGroup(std::nullopt);
        }
    });
}

void LibrarySheets::followNewModel()
{
    const bool shown = m_newModelForm.showNewModel();
    // There is nothing to do when both are on or both are off. That also ends the round trip when
    // the user closes the sheet: the pointer is null and the field false.
    if (bool(m_newModel) == shown)
        return;
    dismiss(m_newModel);
    if (!shown)
        return;
    m_newModel = present(new NewModelSheet(m_library, m_newModelForm, m_home, m_window));
    connect(m_newModel, &QDialog::finished, this, [this, sheet = m_newModel.data()] {
        if (m_newModel == sheet) {
            m_newModel = nullptr;
            m_newModelForm.setShowNewModel(false);
        }
    });
}

// Follows the same pattern as followGroup(), comparing projects: a request for a different project
// replaces the open sheet, while a repeated one leaves it as it is.
void LibrarySheets::followRename()
{
    const std::optional<Project> &renaming = m_actions.renaming();
    if (m_rename && renaming && m_rename->project() == *renaming)
        return;
    dismiss(m_rename);
    if (!renaming)
        return;
    m_rename = present(new RenameSheet(m_actions, *renaming, m_window));
    connect(m_rename, &QDialog::finished, this, [this, sheet = m_rename.data()] {
        if (m_rename == sheet) {
            m_rename = nullptr;
            m_actions.setRenaming(std::nullopt);
        }
    });
}
