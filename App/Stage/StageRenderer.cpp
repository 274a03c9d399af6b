/*
 * Uploads a scene, its gizmo and the measure marks into GL buffers, then draws frames from them.
 * Everything runs in the one context that is current when initialize() is called: that comes
 * first, the set methods and draw() follow in any number, and destroy() ends it. The mesh has two
 * forms, a triangle soup with normals for full frames and a list of shared corners for moving
 * ones. Both are drawn through the same colour ranges, so their triangles must stay in the same
 * order.
 */
#include "App/Stage/StageRenderer.h"

#include "App/Stage/StageShaders.h"

#include "WexaCore/Meshes/ThreeMFGeometry.h"
#include "WexaCore/Stage/SceneLighting.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cmath>
#include <numbers>

namespace {

// A sphere of radius 1 around the origin, as triangles.
std::vector<float> unitSphere()
{
    // 12 rings of 24 segments with 6 corners each give 1728 corners. At the poles one triangle of
    // each pair shrinks to a line and covers nothing, which spares a special case there.
    constexpr int rings = 12;
    constexpr int segments = 24;
    const auto at = [](int ring, int segment) {
        const double polar = std::numbers::pi * ring / rings;
        const double around = 2 * std::numbers::pi * segment / segments;
        return std::array<float, 3> {float(std::sin(polar) * std::cos(around)),
            float(std::cos(polar)), float(std::sin(polar) * std::sin(around))};
    };
    std::vector<float> out;
    const auto add
        = [&out](const std::array<float, 3> &p) { out.insert(out.end(), p.begin(), p.end()); };
    for (int ring = 0; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const auto a = at(ring, segment), b = at(ring + 1, segment),
                       c = at(ring + 1, segment + 1), d = at(ring, segment + 1);
            add(a), add(b), add(c);
            add(a), add(c), add(d);
        }
    }
    return out;
}

// The corners of the groups' triangles in the order they are drawn, one group after the other,
// each as `number` gives it from its place in the soup.
template <typename Number>
std::vector<quint32> drawOrder(
    const std::vector<MeshScene::ColourGroup> &groups, qint64 triangles, Number number)
{
    // A group with triangles 2 and 0 yields the soup corners 6, 7, 8, 0, 1, 2, each passed through
    // `number`. Both index lists come from here, which keeps them in step with the ranges.
    std::vector<quint32> corners;
    corners.reserve(size_t(triangles) * 3);
    for (const MeshScene::ColourGroup &group : groups) {
        for (const quint32 t : group.triangles) {
            for (quint32 corner = t * 3; corner < t * 3 + 3; ++corner)
                corners.push_back(number(corner));
        }
    }
    return corners;
}

// Base colours of the mesh go through this conversion because the shaders add up light;
// setColour() passes its colours on unconverted.
QVector3D linearVector(RGB colour)
{
    const SceneLighting::Linear l = SceneLighting::linear(colour);
    return {l[0], l[1], l[2]};
}

QVector3D vector(Vec3 v)
{
    return {float(v.x), float(v.y), float(v.z)};
}

} // namespace

StageRenderer::StageRenderer() = default;

StageRenderer::~StageRenderer() = default;

// Needs a current context, whose functions are kept for all later calls. The first program that
// fails to compile or link ends the work, and its log becomes the error; no vertex arrays have
// been made by then.
bool StageRenderer::initialize(QString *error)
{
    m_gl = QOpenGLContext::currentContext()->extraFunctions();
    const auto build = [error](QOpenGLShaderProgram &program, const char *vertex,
                           const QByteArray &fragment) {
        if (program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
            && program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program.link())
            return true;
        if (error)
            *error = program.log();
        return false;
    };
    if (!build(m_lit, StageShaders::litVertex, StageShaders::litFragment())
        || !build(m_moving, StageShaders::movingVertex, StageShaders::movingFragment())
        || !build(m_constant, StageShaders::constantVertex, StageShaders::constantFragment))
        return false;
    m_meshVao.create();
    m_movingVao.create();
    m_lineVao.create();
    // The sphere is uploaded once, since drawMarks() moves and scales it for each centre.
    uploadShape(m_sphere, unitSphere());
    return true;
}

// Call it while the context is still current, as the GL objects are deleted through it.
void StageRenderer::destroy()
{
    m_meshVao.destroy();
    m_positions.destroy();
    m_normals.destroy();
    m_indices.destroy();
    m_movingVao.destroy();
    m_corners.destroy();
    m_cornerIndices.destroy();
    m_lineVao.destroy();
    m_lineVertices.destroy();
    m_gizmoShapes.clear();
    for (Shape *shape : {&m_sphere, &m_markLine}) {
        shape->vao.reset();
        shape->vertices.destroy();
        shape->count = 0;
    }
    m_lit.removeAllShaders();
    m_moving.removeAllShaders();
    m_constant.removeAllShaders();
}

// The lists are emptied before anything else, so a null scene draws no mesh and no lines even
// though the old buffers still hold data. Corners still waiting for the previous scene are dropped
// too.
void StageRenderer::setScene(std::shared_ptr<const StageScene> scene, const Gizmo *gizmo)
{
    setGizmo(gizmo);
    m_ranges.clear();
    m_lines.clear();
    m_indexed = false;
    m_cornersFor.reset();
    if (!scene)
        return;

    if (scene->mesh) {
        const std::vector<float> &positions = scene->mesh->positions();
        // The vertex array records the buffers and attribute layouts set while it is bound, so
        // drawing later needs only this one bind.
        m_meshVao.bind();
        for (auto [buffer, data, location] : {std::tuple {&m_positions, &positions, 0},
                 std::tuple {&m_normals, &scene->normals, 1}}) {
            if (!buffer->isCreated())
                buffer->create();
            buffer->bind();
            buffer->allocate(data->data(), int(data->size() * sizeof(float)));
            m_gl->glEnableVertexAttribArray(GLuint(location));
            m_gl->glVertexAttribPointer(GLuint(location), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        if (!scene->groups.empty()) {
            // One index list of every group after the other, so each group is one draw.
            qint64 first = 0;
            // Groups of 2 and 5 triangles become the ranges 0 with 6 corners and 6 with 15. A
            // group without a colour takes the part's.
            for (const MeshScene::ColourGroup &group : scene->groups) {
                const qint64 count = qint64(group.triangles.size()) * 3;
                m_ranges.push_back({first, count, group.colour.value_or(scene->partColour)});
                first += count;
            }
            const std::vector<quint32> indices = drawOrder(
                scene->groups, scene->mesh->triangleCount(), [](quint32 corner) { return corner; });
            if (!m_indices.isCreated())
                m_indices.create();
            // This must happen while the mesh's vertex array is bound, because that array
            // remembers its index buffer.
            m_indices.bind();
            m_indices.allocate(indices.data(), int(indices.size() * sizeof(quint32)));
            m_indexed = true;
        } else {
            // Without groups the soup is drawn straight through, with no index list.
            m_ranges.push_back({0, scene->mesh->triangleCount() * 3, scene->partColour});
        }
        m_meshVao.release();
        // Finding the shared corners is put off: holding the scene here keeps its mesh alive until
        // uploadCorners() runs, either between frames or at the first moving one.
        m_cornersFor = scene;
    }

    std::vector<std::array<float, 3>> points;
    // `first` and the count are in points, not floats: after a grid of 40 points, a border of 8
    // starts at 40. The lift is stored beside them and applied in drawLines(), so the points go up
    // unchanged.
    const auto addLines = [&](const SceneLines &lines, double lift, std::optional<double> spacing) {
        m_lines.push_back(
            {qint64(points.size()), qint64(lines.points.size()), lines.colour, lift, spacing});
        points.insert(points.end(), lines.points.begin(), lines.points.end());
    };
    if (scene->plate) {
        for (const StageScene::Grid &grid : scene->plate->grids)
            addLines(grid.lines, -StageScene::plateDrop, grid.spacing);
        addLines(scene->plate->border, -StageScene::plateDrop, std::nullopt);
    }
    if (scene->outline)
        addLines(*scene->outline, StageScene::outlineLift, std::nullopt);
    m_lineVao.bind();
    if (!m_lineVertices.isCreated())
        m_lineVertices.create();
    m_lineVertices.bind();
    m_lineVertices.allocate(points.data(), int(points.size() * sizeof(float) * 3));
    m_gl->glEnableVertexAttribArray(0);
    m_gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    m_lineVao.release();
}

// Taking the scene out of m_cornersFor makes this run once per scene; further calls return at
// once, which lets draw() call it for every moving frame. The member is set only for a scene with
// a mesh, so the mesh needs no test here.
void StageRenderer::uploadCorners()
{
    const std::shared_ptr<const StageScene> scene = std::exchange(m_cornersFor, nullptr);
    if (!scene)
        return;
    const ThreeMF::Indexed shared = ThreeMFGeometry::indexed(*scene->mesh, {0, 0, 0});
    // The corners are the mesh's floats, kept exact in doubles.
    std::vector<float> positions;
    positions.reserve(shared.verts.size() * 3);
    for (const ThreeMF::Vertex &corner : shared.verts) {
        for (const double coordinate : corner)
            positions.push_back(float(coordinate));
    }
    m_movingVao.bind();
    if (!m_corners.isCreated())
        m_corners.create();
    m_corners.bind();
    m_corners.allocate(positions.data(), int(positions.size() * sizeof(float)));
    m_gl->glEnableVertexAttribArray(0);
    m_gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (!m_cornerIndices.isCreated())
        m_cornerIndices.create();
    m_cornerIndices.bind();
    if (scene->groups.empty()) {
        // Corner numbers are never negative: the same bits as GL's unsigned ones.
        m_cornerIndices.allocate(shared.tris.data(), int(shared.tris.size() * sizeof(qint32)));
    } else {
        // shared.tris holds one number per soup corner. If soup corner 4 has the number 1, the
        // list carries 1 in its place, while the order and length stay those of the soup and the
        // ranges still fit.
        const std::vector<quint32> indices = drawOrder(scene->groups, scene->mesh->triangleCount(),
            [&shared](quint32 corner) { return quint32(shared.tris[corner]); });
        m_cornerIndices.allocate(indices.data(), int(indices.size() * sizeof(quint32)));
    }
    m_movingVao.release();
}

// Handles may share a shape, so shapes are uploaded once each and found by address. A frame's
// gizmo must therefore point at the same shape objects as the one given here; drawGizmo() skips a
// handle it cannot find.
void StageRenderer::setGizmo(const Gizmo *gizmo)
{
    m_gizmoShapes.clear();
    if (!gizmo)
        return;
    for (const Gizmo::Handle &handle : gizmo->handles) {
        if (handle.shape && !m_gizmoShapes.contains(handle.shape.get()))
            uploadShape(m_gizmoShapes[handle.shape.get()], handle.shape->positions());
    }
}

// Null, or marks without a line, leaves the line's count at 0, which hides it while its buffer
// stays for the next upload.
void StageRenderer::setMarks(const MeasureMark *marks)
{
    m_markCentres.clear();
    m_markLine.count = 0;
    if (!marks)
        return;
    m_markCentres = marks->centres;
    m_markRadius = marks->radius;
    m_markColour = marks->colour;
    if (marks->line) {
        std::vector<float> points;
        for (const auto &p : marks->line->points)
            points.insert(points.end(), p.begin(), p.end());
        uploadShape(m_markLine, points);
    }
}

// The vertex array and buffer are made on first use and refilled afterwards. The count is in
// corners: the sphere's 5184 floats make 1728.
void StageRenderer::uploadShape(Shape &shape, const std::vector<float> &positions)
{
    if (!shape.vao) {
        shape.vao = std::make_unique<QOpenGLVertexArrayObject>();
        shape.vao->create();
    }
    shape.vao->bind();
    if (!shape.vertices.isCreated())
        shape.vertices.create();
    shape.vertices.bind();
    shape.vertices.allocate(positions.data(), int(positions.size() * sizeof(float)));
    m_gl->glEnableVertexAttribArray(0);
    m_gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    shape.vao->release();
    shape.count = qint64(positions.size() / 3);
}

// The order of the passes matters: the mesh fills the depth buffer, lines and marks are tested
// against it, and the gizmo comes last to lie over them. Without a view, only the background is
// cleared.
void StageRenderer::draw(const Frame &frame)
{
    if (frame.moving)
        uploadCorners();
    m_gl->glViewport(0, 0, frame.pixels.width(), frame.pixels.height());
    const QColor background = frame.background;
    m_gl->glClearColor(
        background.redF(), background.greenF(), background.blueF(), background.alphaF());
    // glClear obeys the depth mask, so depth writing must be on or the old depths would survive.
    m_gl->glDepthMask(GL_TRUE);
    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Both sides of a triangle are drawn, whichever way its corners run.
    m_gl->glDisable(GL_CULL_FACE);
    m_gl->glEnable(GL_DEPTH_TEST);
    m_gl->glDepthFunc(GL_LEQUAL);
    if (frame.view) {
        drawMesh(frame);
        drawLines(frame);
        drawMarks(frame);
        drawGizmo(frame);
    }
    m_gl->glDepthMask(GL_TRUE);
    m_gl->glEnable(GL_DEPTH_TEST);
}

void StageRenderer::drawMesh(const Frame &frame)
{
    if (m_ranges.empty())
        return;
    const Mat4 &model = frame.meshToScene;
    QOpenGLShaderProgram &program = frame.moving ? m_moving : m_lit;
    QOpenGLVertexArrayObject &vao = frame.moving ? m_movingVao : m_meshVao;
    program.bind();
    setMatrix(program, "modelViewProjection", frame.view->viewProjection() * model);
    setMatrix(program, "model", model);
    program.setUniformValue("eye", vector(frame.view->camera().position));
    // The light's direction points away from the light, and the shader wants the way towards it.
    program.setUniformValue("toLight", vector(-StageScene::lightDirection().normalized()));
    program.setUniformValue("directional", float(StageScene::directionalIntensity / 1000));
    program.setUniformValue("ambient", float(StageScene::ambientIntensity / 1000));
    vao.bind();
    // The corner list of a moving frame holds the groups in the same order as the soup's.
    for (const Range &range : m_ranges) {
        program.setUniformValue("baseColour", linearVector(range.colour));
        if (frame.moving || m_indexed) {
            // The last argument is a byte offset into the bound index buffer: a range starting at
            // corner 6 begins at byte 24.
            m_gl->glDrawElements(GL_TRIANGLES, GLsizei(range.count), GL_UNSIGNED_INT,
                reinterpret_cast<const void *>(range.first * qint64(sizeof(quint32))));
        } else {
            m_gl->glDrawArrays(GL_TRIANGLES, GLint(range.first), GLsizei(range.count));
        }
    }
    vao.release();
    program.release();
}

void StageRenderer::drawLines(const Frame &frame)
{
    if (m_lines.empty())
        return;
    // Lines are hidden by the mesh in front of them but write no depth, so they hide nothing drawn
    // later.
    m_gl->glDepthMask(GL_FALSE);
    m_constant.bind();
    m_lineVao.bind();
    const Mat4 toClip = frame.view->viewProjection() * StageScene::world();
    for (const LineRange &lines : m_lines) {
        // All grids are uploaded, and the frame picks one by exact spacing, so a change of spacing
        // needs no upload. With grids of 10 and 50 and a frame spacing of 10, the second is
        // skipped; the border and the outline have no spacing and are drawn regardless.
        if (lines.spacing && lines.spacing != frame.gridSpacing)
            continue;
        // The shift applies before the world matrix, so the lift runs along the model's z axis.
        setMatrix(
            m_constant, "modelViewProjection", toClip * Mat4::translation({0, 0, lines.lift}));
        setColour(m_constant, "colour", lines.colour);
        m_gl->glDrawArrays(GL_LINES, GLint(lines.first), GLsizei(lines.count));
    }
    m_lineVao.release();
    m_constant.release();
    m_gl->glDepthMask(GL_TRUE);
}

void StageRenderer::drawMarks(const Frame &frame)
{
    // Without centres the line is not drawn either.
    if (m_markCentres.empty())
        return;
    m_constant.bind();
    setColour(m_constant, "colour", m_markColour);
    m_sphere.vao->bind();
    for (const auto &centre : m_markCentres) {
        // Read from the right: scale, then move. Radius 2 at x = 10 covers 8 to 12. The world
        // matrix is left out, so centres and line points must already be in scene coordinates.
        setMatrix(m_constant, "modelViewProjection",
            frame.view->viewProjection() * Mat4::translation(Vec3::of(centre))
                * Mat4::scaling(m_markRadius));
        m_gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_sphere.count));
    }
    m_sphere.vao->release();
    if (m_markLine.count > 0) {
        m_gl->glDepthMask(GL_FALSE);
        setMatrix(m_constant, "modelViewProjection", frame.view->viewProjection());
        m_markLine.vao->bind();
        m_gl->glDrawArrays(GL_LINES, 0, GLsizei(m_markLine.count));
        m_markLine.vao->release();
        m_gl->glDepthMask(GL_TRUE);
    }
    m_constant.release();
}

void StageRenderer::drawGizmo(const Frame &frame)
{
    if (!frame.gizmo || !frame.gizmo->shown)
        return;
    // Without the depth test the handles show through the part, and where two overlap the later in
    // the list wins.
    m_gl->glDisable(GL_DEPTH_TEST);
    m_gl->glDepthMask(GL_FALSE);
    m_constant.bind();
    const Mat4 toClip = frame.view->viewProjection() * StageScene::world();
    for (const Gizmo::Handle &handle : frame.gizmo->handles) {
        const auto shape = m_gizmoShapes.find(handle.shape.get());
        if (!frame.gizmo->isShown(handle) || shape == m_gizmoShapes.end())
            continue;
        // The placement comes from the frame's gizmo, so moving the handles needs no new upload.
        setMatrix(m_constant, "modelViewProjection", toClip * frame.gizmo->handleToModel(handle));
        setColour(m_constant, "colour", handle.colour);
        shape->second.vao->bind();
        m_gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(shape->second.count));
        shape->second.vao->release();
    }
    m_constant.release();
    m_gl->glDepthMask(GL_TRUE);
    m_gl->glEnable(GL_DEPTH_TEST);
}

// The program must be bound, as glUniform acts on the current one. GL_FALSE means no transposing,
// so toFloats() has to give the columns one after the other.
void StageRenderer::setMatrix(QOpenGLShaderProgram &program, const char *name, const Mat4 &matrix)
{
    const std::array<float, 16> values = matrix.toFloats();
    m_gl->glUniformMatrix4fv(program.uniformLocation(name), 1, GL_FALSE, values.data());
}

void StageRenderer::setColour(QOpenGLShaderProgram &program, const char *name, RGB colour)
{
    // Maps 0 to 255 onto 0 to 1: 128 becomes about 0.502.
    program.setUniformValue(name, QVector3D(colour.r / 255.f, colour.g / 255.f, colour.b / 255.f));
}
