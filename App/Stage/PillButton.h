#pragma once

#include "App/Stage/PillFace.h"

#include <QAbstractButton>

// A plain-style button of the stage: its face only, no button chrome; the whole face takes
// clicks. An inset keeps empty space around the face inside the button's own frame.
class PillButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PillButton(PillFace face, int inset = 0, QWidget *parent = nullptr);

    const PillFace &face() const { return m_face; }
    void setFace(PillFace face);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    PillFace m_face;
    int m_inset;
};
