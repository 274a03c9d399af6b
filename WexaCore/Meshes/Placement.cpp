#include "WexaCore/Meshes/Placement.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Support/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

struct Pivot
{
    double x, y, z;
};

Pivot pivotOf(const StlMesh &mesh)
{
    return {
        (mesh.min()[0] + mesh.max()[0]) / 2, (mesh.min()[1] + mesh.max()[1]) / 2, mesh.min()[2]};
}

// The lowest turned height of any corner above the pivot (negative below it), given the turned
// heights of the three unit axes.
double lowest(const StlMesh &mesh, const Pivot &pivot, const Placement::Vector &heightRow)
{
    double low = std::numeric_limits<double>::infinity();
    const std::vector<float> &p = mesh.positions();
    for (size_t i = 0; i + 2 < p.size(); i += 3) {
        const double h = (double(p[i]) - pivot.x) * heightRow[0]
            + (double(p[i + 1]) - pivot.y) * heightRow[1]
            + (double(p[i + 2]) - pivot.z) * heightRow[2];
        low = std::min(low, h);
    }
    return low;
}

} // namespace

bool Placement::isIdentity() const
{
    return x == 0 && y == 0 && z == 0 && yaw == 0 && pitch == 0 && roll == 0;
}

Placement Placement::moved(Axis axis, double by) const
{
    Placement copy = *this;
    switch (axis) {
    case Axis::x:
        copy.x += by;
        break;
    case Axis::y:
        copy.y += by;
        break;
    case Axis::z:
        copy.z += by;
        break;
    }
    return copy;
}

Placement Placement::turned(double by) const
{
    Placement copy = *this;
    copy.yaw += by;
    return copy;
}

Placement Placement::pitched(double by) const
{
    Placement copy = *this;
    copy.pitch += by;
    return copy;
}

Placement Placement::rolled(double by) const
{
    Placement copy = *this;
    copy.roll += by;
    return copy;
}

std::array<Placement::Vector, 3> Placement::basis() const
{
    const double cY = std::cos(radians(yaw)), sY = std::sin(radians(yaw));
    const double cP = std::cos(radians(pitch)), sP = std::sin(radians(pitch));
    const double cR = std::cos(radians(roll)), sR = std::sin(radians(roll));
    return {Vector {cR * cY - sR * sP * sY, cR * sY + sR * sP * cY, -sR * cP},
        Vector {-sY * cP, cY * cP, sP},
        Vector {sR * cY + cR * sP * sY, sR * sY - cR * sP * cY, cR * cP}};
}

double Placement::drop(const StlMesh &mesh) const
{
    if (pitch == 0 && roll == 0)
        return 0;
    const auto [ax, ay, az] = basis();
    return lowest(mesh, pivotOf(mesh), {ax[2], ay[2], az[2]});
}

StlMesh Placement::applied(const StlMesh &mesh) const
{
    if (isIdentity())
        return mesh;
    const auto [ax, ay, az] = basis();
    const Pivot pivot = pivotOf(mesh);
    const double bottom = drop(mesh);
    std::vector<float> out(mesh.positions().size());
    const std::vector<float> &p = mesh.positions();
    for (size_t i = 0; i + 2 < p.size(); i += 3) {
        const double dx = double(p[i]) - pivot.x;
        const double dy = double(p[i + 1]) - pivot.y;
        const double dz = double(p[i + 2]) - pivot.z;
        out[i] = float(x + pivot.x + dx * ax[0] + dy * ay[0] + dz * az[0]);
        out[i + 1] = float(y + pivot.y + dx * ax[1] + dy * ay[1] + dz * az[1]);
        out[i + 2] = float(z + dx * ax[2] + dy * ay[2] + dz * az[2] - bottom);
    }
    try {
        return StlMesh(std::move(out));
    } catch (const MeshError &) {
        return mesh;
    }
}

double Placement::sweep(const Vector &from, const Vector &to, const Vector &about)
{
    const Vector cross {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
        from[0] * to[1] - from[1] * to[0]};
    const double along = about[0] * cross[0] + about[1] * cross[1] + about[2] * cross[2];
    const double dot = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
    return std::atan2(along, dot) * 180.0 / std::numbers::pi;
}

QString Placement::axisText(Axis axis)
{
    switch (axis) {
    case Axis::x:
        return QStringLiteral("x");
    case Axis::y:
        return QStringLiteral("y");
    case Axis::z:
        break;
    }
    return QStringLiteral("z");
}

std::optional<Placement::Axis> Placement::axisFromText(const QString &text)
{
    for (Axis axis : {Axis::x, Axis::y, Axis::z}) {
        if (axisText(axis) == text)
            return axis;
    }
    return std::nullopt;
}

QJsonObject Placement::toJson() const
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("z"), z},
        {QStringLiteral("yaw"), yaw}, {QStringLiteral("pitch"), pitch},
        {QStringLiteral("roll"), roll}};
}

std::optional<Placement> Placement::fromJson(const QJsonObject &object)
{
    Placement placement;
    const std::pair<const char *, double *> members[]
        = {{"x", &placement.x}, {"y", &placement.y}, {"z", &placement.z}, {"yaw", &placement.yaw},
            {"pitch", &placement.pitch}, {"roll", &placement.roll}};
    for (const auto &[name, field] : members) {
        const std::optional<double> value = Json::finiteNumber(object.value(QLatin1String(name)));
        if (!value)
            return std::nullopt;
        *field = *value;
    }
    return placement;
}
