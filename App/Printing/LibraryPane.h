#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

class LibraryModel;
class QLabel;

// The library pane of the settings window: how many projects the library holds, the folder new
// projects are made in with a chooser for another one, the import buttons, "Refresh" and the note
// that nothing is watched. The import choosers belong to the window, which answers the two
// signals; the folder's chooser is window-modal and opened with open(). Every change goes to the
// library model.
class LibraryPane : public QWidget
{
    Q_OBJECT

public:
    explicit LibraryPane(LibraryModel &library, QWidget *parent = nullptr);

    QLabel *projectCount() const { return m_projects; }
    QLabel *folder() const { return m_folder; }
    // The chooser of the library folder while it is open.
    QFileDialog *chooser() const { return m_chooser; }

Q_SIGNALS:
    void importScriptsAsked();
    void importFolderAsked();

private:
    void follow();
    void chooseFolder();

    LibraryModel &m_library;
    QLabel *m_projects;
    QLabel *m_folder;
    QPointer<QFileDialog> m_chooser;
};
