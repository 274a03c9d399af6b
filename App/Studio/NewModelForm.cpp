/*
 * Fills and carries out the new model sheet. startNewModel() prepares the name and clears the
 * error before showing it; createModel() makes the project on disk, adds it to the library, closes
 * the sheet and opens the script. A failed creation leaves the sheet open with the reason.
 */
#include "App/Studio/NewModelForm.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/LibraryModel.h"

#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Library/ProjectScaffold.h"
#include "WexaCore/Support/Error.h"

#include <QDir>
#include <QFileInfo>

NewModelForm::NewModelForm(
    LibraryModel &library, std::function<void(const QString &)> open, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_open(std::move(open))
{ }

void NewModelForm::startNewModel()
{
    QStringList names;
    for (const Project &project : Library::projects(m_library.entries()))
        names.append(project.name);
    // The suggestion is made against the projects listed at this moment.
    setNewModelName(ProjectName::suggestion(names, QStringLiteral("New Model")));
    // Clearing the error here keeps the failure of an earlier try out of the sheet shown next.
    changeField(this, m_newModelError, std::nullopt, &NewModelForm::newModelErrorChanged);
    setShowNewModel(true);
}

void NewModelForm::createModel()
{
    QString created;
    try {
        created = ProjectScaffold::create(m_newModelName, m_library.libraryFolder());
    } catch (const TolvanError &error) {
        // The typed name is kept, so the user can correct it and try again; the library is not
        // touched.
        changeField(this, m_newModelError, std::optional<QString>(error.message()),
            &NewModelForm::newModelErrorChanged);
        return;
    }
    m_library.include(QFileInfo(created).dir().absoluteFilePath(QStringLiteral("..")));
    setShowNewModel(false);
    m_open(created);
}

void NewModelForm::setShowNewModel(bool shown)
{
    changeField(this, m_showNewModel, shown, &NewModelForm::showNewModelChanged);
}

void NewModelForm::setNewModelName(const QString &name)
{
    changeField(this, m_newModelName, name, &NewModelForm::newModelNameChanged);
}
