#pragma once

#include <QWidget>

class BuildButton;
class BuildsModel;
class QPushButton;
class ScriptModel;
class ScriptParameters;

// The foot of the inspector: the button that builds the open script with the values above it,
// and the one that asks for the batch sheet. Every title, style, enabled state and help text is
// worked out afresh from the window model whenever a state it reads changes.
class BuildBar : public QWidget
{
    Q_OBJECT

public:
    BuildBar(BuildsModel &builds, const ScriptModel &script, const ScriptParameters &parameters,
        QWidget *parent = nullptr);

    BuildButton *buildButton() const { return m_build; }
    QPushButton *batchButton() const { return m_batch; }

Q_SIGNALS:
    // The user asked for the batch sheet; the window shows it.
    void batchSheetRequested();

private:
    void follow();
    void build();

    BuildsModel &m_builds;
    const ScriptModel &m_script;
    const ScriptParameters &m_parameters;
    BuildButton *m_build;
    QPushButton *m_batch;
};
