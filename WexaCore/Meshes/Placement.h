#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

class StlMesh;

// Where a part stands on the bed: a shift in x and y, the height of its lowest point, and three
// turns in degrees (right-hand rule) about the centre of the bottom of its bounding box. The
// stage shows a part with the same basis and lift that an export applies, so what is shown is
// what is written. A plain value, safe on any thread.
struct Placement
{
    enum class Axis { x, y, z };
    using Vector = std::array<double, 3>;

    double x = 0;
    double y = 0;
    double z = 0;
    double yaw = 0;
    double pitch = 0;
    double roll = 0;

    static constexpr Placement identity() { return {}; }
    bool isIdentity() const;

    [[nodiscard]] Placement moved(Axis axis, double by) const;
    [[nodiscard]] Placement turned(double by) const;
    [[nodiscard]] Placement pitched(double by) const;
    [[nodiscard]] Placement rolled(double by) const;

    // The images of the unit x, y and z axes under Rz(yaw) · Rx(pitch) · Ry(roll).
    std::array<Vector, 3> basis() const;
    // The height of the turned part's lowest point relative to its pivot: negative when a turn
    // takes a corner below the pivot, positive when it lifts every corner above it, 0 without
    // pitch or roll. Subtracting it puts the lowest point on the bed, so no turn leaves the part
    // floating.
    double drop(const StlMesh &mesh) const;
    // The mesh turned about its pivot, shifted by x and y, its lowest point set at height z.
    StlMesh applied(const StlMesh &mesh) const;

    // The signed angle in degrees (−180 to 180) that turns `from` into `to` about `about`.
    static double sweep(const Vector &from, const Vector &to, const Vector &about);

    static QString axisText(Axis axis);
    static std::optional<Axis> axisFromText(const QString &text);

    // All six members are written and all six are needed when reading; nothing for an object
    // that lacks one or holds a non-number.
    QJsonObject toJson() const;
    static std::optional<Placement> fromJson(const QJsonObject &object);

    friend bool operator==(const Placement &, const Placement &) = default;
};
