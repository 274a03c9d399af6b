#pragma once

#include "App/Sidebar/LibraryNameSheet.h"

class ElidedLabel;
class LibraryModel;
class NewModelForm;

// The sheet that makes a new project in the library folder. Its name field, its message and
// whether it is shown are the new model form's: it edits `newModelName`, shows `newModelError` and
// Create and Return call createModel(), which closes the sheet when the project is made.
class NewModelSheet : public LibraryNameSheet
{
    Q_OBJECT

public:
    // `home`: the home folder, shortened to "~" where the sheet shows the library folder.
    // `library` keeps the library folder, shown and changed here.
    NewModelSheet(
        LibraryModel &library, NewModelForm &newModel, QString home, QWidget *parent = nullptr);

    // The folder as the sheet shows it: the home folder shortened to "~".
    static QString shortened(const QString &folder, const QString &home);
    // Change…: a folder chooser, window-modal on the sheet; a chosen folder becomes the library
    // folder at once, whether or not a project is made.
    void chooseFolder();

private:
    void follow();

    LibraryModel &m_library;
    const NewModelForm &m_newModelForm;
    QString m_home;
    ElidedLabel *m_folder;
};
