#pragma once

#include <QList>

// How the panes beside the stage share a row (or a column) with it: each pane keeps the size it
// wants while the stage keeps its minimum; when the room is short the panes give up their size
// above their own minimum, each in proportion to what it has to give, and never go below it.
namespace PaneFit {

struct Want
{
    int size = 0;
    int minimum = 0;
};

// The sizes of the panes for `room` pixels of which the stage needs `stageMinimum`; the stage
// takes what is left. When even the minimums do not fit, every pane is at its minimum.
QList<int> fit(int room, int stageMinimum, const QList<Want> &panes);

} // namespace PaneFit
