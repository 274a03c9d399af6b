/*
 * Puts a PillFace into a clickable widget: the size hint, the painting and the hit test are all
 * worked out from the face or the inset.
 */
#include "App/Stage/PillButton.h"

#include <QPainter>

PillButton::PillButton(PillFace face, int inset, QWidget *parent)
    : QAbstractButton(parent)
    , m_inset(inset)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFace(std::move(face));
}

void PillButton::setFace(PillFace face)
{
    m_face = std::move(face);
    setText(m_face.text);
    if (!m_face.text.isEmpty())
        setAccessibleName(m_face.text);
    // Another text or symbol can change the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const
{
    return m_face.sizeHint() + QSize(2 * m_inset, 2 * m_inset);
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.45);
    m_face.paint(
        painter, rect().adjusted(m_inset, m_inset, -m_inset, -m_inset), devicePixelRatioF());
}

bool PillButton::hitButton(const QPoint &pos) const
{
    // With an inset of 12, a press 5 points from the edge misses.
    return rect().adjusted(m_inset, m_inset, -m_inset, -m_inset).contains(pos);
}
