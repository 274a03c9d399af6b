#pragma once

#include "WexaCore/Scripts/ScadFinding.h"

#include <QFrame>
#include <QList>

class QColor;
class QLabel;

// The list the problems button opens under itself: a row for each finding of the open script
// (its severity's dot, its line, its message), and "Fix with agent" below them when any is an
// error. A row with a line asks for that line; a popup, it closes at the first choice or click
// outside it and goes.
class FindingsPopup : public QFrame
{
    Q_OBJECT

public:
    FindingsPopup(const QList<ScadFinding> &findings, QWidget *parent);

    // A small round mark in the colour, as the rows and the pane's unsaved mark show it.
    static QLabel *dot(const QColor &colour, QWidget *parent);

Q_SIGNALS:
    // The 1-based line of the row chosen.
    void lineChosen(int line);
    void fixRequested(const QList<ScadFinding> &findings);
};
