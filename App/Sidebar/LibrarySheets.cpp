#include "App/Sidebar/LibrarySheets.h"

#include "App/Sidebar/GroupNameSheet.h"
#include "App/Sidebar/NewModelSheet.h"
#include "App/Sidebar/RenameSheet.h"
#include "App/Studio/LibraryModel.h"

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

template <typename Sheet> void dismiss(QPointer<Sheet> &sheet)
{
    if (!sheet)
        return;
    Sheet *closing = sheet;
    sheet = nullptr;
    closing->done(QDialog::Rejected);
}

} // namespace

LibrarySheets::LibrarySheets(LibraryModel &library, QString home, QWidget *window)
    : QObject(window)
    , m_library(library)
    , m_home(std::move(home))
    , m_window(window)
{
    connect(&library, &LibraryModel::namingGroupChanged, this, &LibrarySheets::followGroup);
    connect(&library, &LibraryModel::showNewModelChanged, this, &LibrarySheets::followNewModel);
    connect(&library, &LibraryModel::renamingChanged, this, &LibrarySheets::followRename);
    followGroup();
    followNewModel();
    followRename();
}

void LibrarySheets::followGroup()
{
    const std::optional<GroupNaming> &naming = m_library.namingGroup();
    if (m_group && naming && m_group->naming() == *naming)
        return;
    dismiss(m_group);
    if (!naming)
        return;
    m_group = present(new GroupNameSheet(m_library, *naming, m_window));
    connect(m_group, &QDialog::finished, this, [this, sheet = m_group.data()] {
        if (m_group == sheet) {
            m_group = nullptr;
            m_library.setNamingGroup(std::nullopt);
        }
    });
}

void LibrarySheets::followNewModel()
{
    const bool shown = m_library.showNewModel();
    if (bool(m_newModel) == shown)
        return;
    dismiss(m_newModel);
    if (!shown)
        return;
    m_newModel = present(new NewModelSheet(m_library, m_home, m_window));
    connect(m_newModel, &QDialog::finished, this, [this, sheet = m_newModel.data()] {
        if (m_newModel == sheet) {
            m_newModel = nullptr;
            m_library.setShowNewModel(false);
        }
    });
}

void LibrarySheets::followRename()
{
    const std::optional<Project> &renaming = m_library.renaming();
    if (m_rename && renaming && m_rename->project() == *renaming)
        return;
    dismiss(m_rename);
    if (!renaming)
        return;
    m_rename = present(new RenameSheet(m_library, *renaming, m_window));
    connect(m_rename, &QDialog::finished, this, [this, sheet = m_rename.data()] {
        if (m_rename == sheet) {
            m_rename = nullptr;
            m_library.setRenaming(std::nullopt);
        }
    });
}
