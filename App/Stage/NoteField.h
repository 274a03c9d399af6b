#pragma once

#include "WexaCore/Library/Run.h"

#include <QLineEdit>

class BuildHistory;

// The quick look's note on a build: one line on a capsule, filled with the build's note when made.
// Return stores what was typed (trimmed; empty removes the note) and reads the builds again;
// nothing else saves, so text left unsubmitted goes with the field. Made anew for each build.
class NoteField : public QLineEdit
{
    Q_OBJECT

public:
    NoteField(BuildHistory &history, const Run &run, QWidget *parent = nullptr);

    const QUuid &run() const { return m_run.id; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BuildHistory &m_history;
    Run m_run;
};
