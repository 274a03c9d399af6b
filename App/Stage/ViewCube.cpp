/*
 * Paints the three visible faces of a cube and turns mouse input into ViewControl actions.
 * Painting and hit-testing build their paths with the same outline() over the same table, so the
 * highlighted face is the one a click picks. A left press records a start point, moves send the
 * travel since the last step, and the release sends the rest and may also pick a face. Mouse
 * positions are widget coordinates, so origin() is subtracted before face() sees them.
 */
#include "App/Stage/ViewCube.h"

#include "App/Theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QPainterPath outline(const ViewCube::Face &face, QPointF centre)
{
    QPainterPath path;
    path.moveTo(face.corners[0] + centre);
    for (size_t i = 1; i < face.corners.size(); ++i)
        path.lineTo(face.corners[i] + centre);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QColor restingFill(const QString &view)
{
    if (view == u"top")
        return Theme::Colors::surfaceHover;
    if (view == u"front")
        return Theme::Colors::surface;
    return Theme::Colors::surfaceActive;
}

} // namespace

const std::array<ViewCube::Face, 3> &ViewCube::faces()
{
    // Edges of 19 points in isometric projection: 16.454 is 19 × cos 30°.
    static const std::array<Face, 3> table {{
        {QStringLiteral("top"), {{{0, 0}, {-16.454, -9.5}, {0, -19}, {16.454, -9.5}}}},
        {QStringLiteral("front"), {{{-16.454, -9.5}, {0, 0}, {0, 19}, {-16.454, 9.5}}}},
        {QStringLiteral("right"), {{{0, 0}, {16.454, -9.5}, {16.454, 9.5}, {0, 19}}}},
    }};
    return table;
}

// Neighbouring faces share edges, so table order settles a tie. With side 56 the centre is (28,
// 28): the point (28, 20) lies at (0, -8) from it, inside the top face.
std::optional<ViewCube::Face> ViewCube::face(QPointF at)
{
    for (const Face &face : faces()) {
        if (outline(face, QPointF(side / 2.0, side / 2.0)).contains(at))
            return face;
    }
    return std::nullopt;
}

ViewCube::ViewCube(ViewControl *control, QWidget *parent)
    : QAbstractButton(parent)
    , m_control(control)
{
    setFixedSize(side, side);
    // Without tracking, Qt delivers moves only while a button is held, and pointing alone would
    // highlight nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(tr("View cube"));
}

QSize ViewCube::sizeHint() const
{
    return {side, side};
}

QPointF ViewCube::origin() const
{
    // The 56 × 56 frame centred in the widget.
    return QPointF((width() - side) / 2.0, (height() - side) / 2.0);
}

void ViewCube::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin());
    QPen stroke(QColor(Theme::Colors::borderStrong), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    stroke.setMiterLimit(10);
    for (const Face &face : faces()) {
        const QPainterPath path = outline(face, QPointF(side / 2.0, side / 2.0));
        // An empty m_hovered equals no view name, so every face then gets its resting fill.
        painter.fillPath(path,
            m_hovered == face.view ? QColor(Theme::Colors::accentSubtle) : restingFill(face.view));
        painter.strokePath(path, stroke);
    }
}

void ViewCube::hover(QPointF at)
{
    const std::optional<Face> under = face(at - origin());
    const std::optional<QString> view = under ? std::optional(under->view) : std::nullopt;
    if (view != m_hovered) {
        m_hovered = view;
        update();
    }
}

void ViewCube::follow(QPointF at)
{
    if (!m_start)
        return;
    // From a press at (10, 10), a move to (13, 10) sends (3, 0) and a move to (15, 11) sends (2,
    // 1): the steps add up to the whole travel.
    const QPointF translation = at - *m_start;
    const QPointF delta = translation - m_lastDrag;
    m_lastDrag = translation;
    if (m_control && !delta.isNull())
        m_control->perform(ViewControl::Orbit {delta.x(), delta.y()});
}

void ViewCube::mousePressEvent(QMouseEvent *event)
{
    // Another button leaves m_start alone, so a left drag in progress continues.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_start = event->position();
    m_lastDrag = {};
    event->accept();
}

void ViewCube::mouseMoveEvent(QMouseEvent *event)
{
    hover(event->position());
    follow(event->position());
    event->accept();
}

void ViewCube::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_start) {
        event->ignore();
        return;
    }
    // Sent before the click test, so even a click orbits by its small travel first. Travel of (2,
    // 2) is about 2.8 and counts as a click; (3, 3) is about 4.2 and does not.
    follow(event->position());
    const QPointF start = *m_start;
    const QPointF translation = event->position() - start;
    if (std::hypot(translation.x(), translation.y()) < clickTravel && m_control) {
        // The face is taken from the press point, not from where the pointer ended.
        if (const std::optional<Face> clicked = face(start - origin()))
            m_control->perform(ViewControl::Face {clicked->view});
    }
    m_start.reset();
    m_lastDrag = {};
    event->accept();
}

void ViewCube::leaveEvent(QEvent *event)
{
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
    QAbstractButton::leaveEvent(event);
}
