#pragma once

#include "WexaCore/Scripts/SourceConflict.h"

#include <QDialog>

class ScriptModel;

// Asks which text to keep when another program changed the open script on disk while the pane
// held unsaved edits: it shows what changed on disk since the last save and answers the window
// model with "Take Theirs" or "Keep Mine" (the default, on Return). Escape and closing the
// window do nothing; only the two buttons leave it. The diff is the one of the conflict handed
// in, which the window model keeps until it is answered. Window-modal, shown with open().
class ConflictSheet : public QDialog
{
    Q_OBJECT

public:
    ConflictSheet(const SourceConflict &conflict, ScriptModel &model, QWidget *parent);

    const SourceConflict &conflict() const { return m_conflict; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void answer(int answer);

    SourceConflict m_conflict;
    ScriptModel &m_model;
};
