#pragma once

#include "WexaCore/Stage/Gizmo.h"
#include "WexaCore/Stage/MeasureMark.h"
#include "WexaCore/Stage/StageScene.h"
#include "WexaCore/Stage/ViewProjection.h"

#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QSize>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QOpenGLExtraFunctions;

// The stage's own OpenGL 3.3 core renderer: it keeps a scene's part, lines, gizmo shapes and
// marks in buffers of the GPU and draws them. The part is drawn with flat normals, one draw per
// colour group; the plate's chosen grid, its border and the footprint outline as constant lines
// that test depth but never write it; the measure marks; and the gizmo's shown handles last,
// without depth, so they stay visible inside and behind the part. Uploads happen only when the
// view hands over a new scene, gizmo or marks, so a frame only sets uniforms and issues draws.
//
// The part is kept twice: as the triangle soup with a normal per corner, which the full picture
// draws, and as its distinct corners with a list of corner numbers, which a moving frame draws.
// Without a GPU (Mesa's llvmpipe) a frame's time goes on each corner shaded and each triangle
// set up, so shading a corner that six triangles share once, and taking the face's normal in
// the fragment, is what makes the frames of a turning view quick.
// Every call needs the renderer's GL context current, on the thread that made it current.
class StageRenderer
{
public:
    StageRenderer();
    ~StageRenderer();

    // Compiles the programs; false with the log in `error` when the driver refuses them.
    bool initialize(QString *error);
    // Frees every GL object, while the context is still current.
    void destroy();

    // Uploads the scene's part, normals, colour groups and lines, and the shapes of its gizmo's
    // handles; nothing shows without a scene. The part's distinct corners wait for
    // uploadCorners().
    void setScene(std::shared_ptr<const StageScene> scene, const Gizmo *gizmo);
    // The part's distinct corners for moving frames, found and uploaded now when the scene set
    // last has not had them yet; the first moving frame does this itself. A million triangles
    // take a good part of a frame, so the render thread does it once the new part's first
    // picture is shown and nothing else is asked for.
    bool cornersPending() const { return m_cornersFor != nullptr; }
    void uploadCorners();
    void setMarks(const MeasureMark *marks);

    // Everything one picture needs besides the uploads: a small value, handed from the main
    // thread to the render thread.
    struct Frame
    {
        // None draws only the background.
        std::optional<ViewProjection> view;
        // The part's mesh frame to scene coordinates as it is placed now.
        Mat4 meshToScene;
        std::optional<Gizmo> gizmo;
        // The grid to draw; none draws no grid.
        std::optional<double> gridSpacing;
        QColor background;
        QSize pixels;
        // A frame of a view in motion (a drag, its inertia, a zoom): the part from its distinct
        // corners. The render thread also draws it without multisampling.
        bool moving = false;
    };
    void draw(const Frame &frame);

private:
    struct Range
    {
        qint64 first = 0;
        qint64 count = 0;
        RGB colour;
    };
    struct LineRange
    {
        qint64 first = 0;
        qint64 count = 0;
        RGB colour;
        // Model z added to the lines (the plate stands below the bed, the outline above).
        double lift = 0;
        // The grid's spacing; none for the border and the outline.
        std::optional<double> spacing;
    };
    struct Shape
    {
        std::unique_ptr<QOpenGLVertexArrayObject> vao;
        QOpenGLBuffer vertices;
        qint64 count = 0;
    };

    void setGizmo(const Gizmo *gizmo);
    void uploadShape(Shape &shape, const std::vector<float> &positions);
    void drawMesh(const Frame &frame);
    void drawLines(const Frame &frame);
    void drawMarks(const Frame &frame);
    void drawGizmo(const Frame &frame);
    void setMatrix(QOpenGLShaderProgram &program, const char *name, const Mat4 &matrix);
    void setColour(QOpenGLShaderProgram &program, const char *name, RGB colour);

    QOpenGLExtraFunctions *m_gl = nullptr;
    QOpenGLShaderProgram m_lit;
    QOpenGLShaderProgram m_constant;

    // The part.
    QOpenGLVertexArrayObject m_meshVao;
    QOpenGLBuffer m_positions {QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_normals {QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_indices {QOpenGLBuffer::IndexBuffer};
    bool m_indexed = false;
    std::vector<Range> m_ranges;
    // The part for moving frames: its distinct corners and, per triangle in the order of the
    // draws, its three corner numbers, drawn in the same ranges; the scene whose corners are
    // still to come.
    std::shared_ptr<const StageScene> m_cornersFor;
    QOpenGLShaderProgram m_moving;
    QOpenGLVertexArrayObject m_movingVao;
    QOpenGLBuffer m_corners {QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_cornerIndices {QOpenGLBuffer::IndexBuffer};

    // The plate's grids and border and the outline, in one buffer.
    QOpenGLVertexArrayObject m_lineVao;
    QOpenGLBuffer m_lineVertices {QOpenGLBuffer::VertexBuffer};
    std::vector<LineRange> m_lines;

    // The gizmo's shapes by the mesh they were made from (the arrows share one, and two rings).
    std::map<const StlMesh *, Shape> m_gizmoShapes;

    // A sphere of radius 1 for the marks, and the line between two picks.
    Shape m_sphere;
    Shape m_markLine;
    std::vector<std::array<float, 3>> m_markCentres;
    float m_markRadius = 0;
    RGB m_markColour;
};
