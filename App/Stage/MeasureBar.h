#pragma once

#include "App/Stage/StagePanel.h"

class QToolButton;
class SegmentedPicker;
class StageTools;
class ThemedLabel;

// The measure tool's bar: what to click next, or the distance between the two picks in the
// chosen unit with what it was measured between; the unit picker and a clear button.
class MeasureBar : public StagePanel
{
    Q_OBJECT

public:
    explicit MeasureBar(StageTools &tools, QWidget *parent = nullptr);

    // The read-out shown, or the request for a point.
    QString readOut() const;
    // "between faces", "point to face", …; empty while no distance is shown.
    QString between() const;
    SegmentedPicker *unit() const { return m_unit; }
    QToolButton *clear() const { return m_clear; }

private:
    void follow();

    StageTools &m_tools;
    ThemedLabel *m_prompt;
    ThemedLabel *m_distance;
    ThemedLabel *m_between;
    SegmentedPicker *m_unit;
    QToolButton *m_clear;
};
