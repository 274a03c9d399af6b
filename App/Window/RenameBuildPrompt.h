#pragma once

#include <QDialog>

class QLineEdit;
class BuildHistory;
class BuildsModel;

// "Name this build": the window-modal prompt that names the build on the stage. Its field holds
// the build's name, with the build's time as placeholder; "Name" stores the text (an empty one
// shows the time again), "Cancel" changes nothing.
class RenameBuildPrompt : public QDialog
{
    Q_OBJECT

public:
    // Opens the prompt over the window for the current build; none without one. It deletes
    // itself when it closes.
    static RenameBuildPrompt *open(
        const BuildsModel &builds, BuildHistory &history, QWidget *window);

    QLineEdit &field() const { return *m_field; }

private:
    RenameBuildPrompt(const BuildsModel &builds, BuildHistory &history, QWidget *window);

    BuildHistory &m_history;
    QLineEdit *m_field;
};
