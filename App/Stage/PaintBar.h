#pragma once

#include "App/Stage/StagePanel.h"

#include <QColorDialog>
#include <QPointer>
#include <QUuid>

#include <optional>

class BuildsModel;
class QHBoxLayout;
class QToolButton;
class SegmentedPicker;
class StagePaint;

// The paint tool's bar: while the mesh's parts are read, a note saying so; for a mesh too dense
// to paint, a notice; otherwise the swatches of the palette, a colour well, the fill mode, fill
// all, erase and a hint. Being shown prepares the shown build's paint regions, and so does
// another build shown while it stays.
class PaintBar : public StagePanel
{
    Q_OBJECT

public:
    PaintBar(StagePaint &paint, const BuildsModel &builds, QWidget *parent = nullptr);

    // Which of the three contents shows.
    enum class Content { preparing, tooDense, tools };
    Content content() const;

    QList<class PaintSwatch *> swatches() const;
    QToolButton *well() const { return m_well; }
    SegmentedPicker *mode() const { return m_mode; }
    QToolButton *fillAll() const { return m_fillAll; }
    QToolButton *eraser() const { return m_eraser; }
    // The colour chooser the well opened, while it is open.
    QColorDialog *chooser() const { return m_chooser; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void followRun();
    void fillSwatches();
    void chooseColour();

    StagePaint &m_paint;
    const BuildsModel &m_builds;
    QWidget *m_preparing;
    QWidget *m_tooDense;
    QWidget *m_tools;
    QHBoxLayout *m_swatches;
    QToolButton *m_well;
    SegmentedPicker *m_mode;
    QToolButton *m_fillAll;
    QToolButton *m_eraser;
    QPointer<QColorDialog> m_chooser;
    // The build whose regions were asked for while shown.
    std::optional<QUuid> m_preparedFor;
};
