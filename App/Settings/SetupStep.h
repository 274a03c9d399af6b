#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class ThemedLabel;

// One numbered step of the OpenSCAD set-up sheet: its mark (a circle holding the number, or a
// tick once the step is done), its title over a muted detail that wraps, and the step's action
// at the trailing edge.
class SetupStep : public QWidget
{
    Q_OBJECT

public:
    // Takes the action over as a child; none for a step without one.
    SetupStep(int number, const QString &title, QWidget *action, QWidget *parent = nullptr);

    bool done() const { return m_done; }
    void setDone(bool done);
    QString detail() const;
    void setDetail(const QString &detail);

private:
    class Mark;

    Mark *m_mark;
    ThemedLabel *m_detail;
    bool m_done = false;
};
