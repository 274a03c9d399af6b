#include "WexaCore/Library/Samples.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Samples {

namespace {

// The scripts as they are written out, byte for byte.
const QList<Sample> &table()
{
    static const QList<Sample> samples {
        {QStringLiteral("Wood screw"),
            QString::fromUtf8(R"scad(// A wood screw with a helical thread, printed point down.

/* [Size] */
// length under the head
length = 30; // [10:5:80]
// shaft diameter
diameter = 5; // [3:0.5:10]
// thread pitch
pitch = 2; // [1:0.5:4]

/* [Head] */
// head diameter
head = 10; // [6:1:20]
// drive
drive = "cross"; // [cross, slot, hex]

$fn = 48;
core = diameter * 0.65;
point = min(diameter * 1.5, length / 2);
head_h = max(head - diameter, 1) / 2;

// One helical ridge: a small circle set off the axis and twisted once per pitch.
module thread(h) {
    linear_extrude(height = h, twist = -360 * h / pitch, slices = ceil(h / pitch) * 8)
        translate([(diameter - core) / 4, 0]) circle(d = (diameter + core) / 2);
}

module recess(size, depth) {
    if (drive == "slot")
        cube([size * 0.8, size * 0.16, 2 * depth], center = true);
    else if (drive == "hex")
        cylinder(d = size * 0.45, h = 2 * depth, center = true, $fn = 6);
    else
        for (a = [0, 90]) rotate(a) cube([size * 0.6, size * 0.14, 2 * depth], center = true);
}

intersection() {
    thread(length);
    // The point: the thread narrows to a tip at the bed.
    union() {
        cylinder(h = point, d1 = diameter * 0.2, d2 = diameter);
        translate([0, 0, point]) cylinder(h = length - point + 0.01, d = diameter);
    }
}
translate([0, 0, length]) difference() {
    cylinder(h = head_h, d1 = diameter, d2 = head);
    translate([0, 0, head_h]) recess(head, head_h * 0.6);
}
)scad")},
        {QStringLiteral("Countersunk screw"),
            QString::fromUtf8(R"scad(// A countersunk machine screw: flat top, cone under the head.

/* [Size] */
// length under the head
length = 20; // [8:2:60]
// shaft diameter
diameter = 4; // [2:0.5:8]
// thread pitch
pitch = 1.5; // [0.8:0.1:3]

/* [Head] */
// head diameter
head = 8; // [5:0.5:16]
// countersink angle, degrees total
angle = 90; // [60:15:120]
// drive
drive = "cross"; // [cross, slot, hex]

$fn = 48;
core = diameter * 0.8;
head_h = max(head - diameter, 0.5) / 2 / tan(angle / 2);

// One helical ridge: a small circle set off the axis and twisted once per pitch.
module thread(h) {
    linear_extrude(height = h, twist = -360 * h / pitch, slices = ceil(h / pitch) * 8)
        translate([(diameter - core) / 4, 0]) circle(d = (diameter + core) / 2);
}

module recess(size, depth) {
    if (drive == "slot")
        cube([size * 0.8, size * 0.16, 2 * depth], center = true);
    else if (drive == "hex")
        cylinder(d = size * 0.45, h = 2 * depth, center = true, $fn = 6);
    else
        for (a = [0, 90]) rotate(a) cube([size * 0.6, size * 0.14, 2 * depth], center = true);
}

// Printed head up: the shaft stands on the bed, the flat top of the head is the last layer.
thread(length);
translate([0, 0, length]) difference() {
    cylinder(h = head_h, d1 = diameter, d2 = head);
    translate([0, 0, head_h]) recess(head, min(head_h * 0.7, diameter / 2));
}
)scad")},
        {QStringLiteral("Hex bolt"),
            QString::fromUtf8(R"scad(// A hex head bolt. Across flats is the spanner size.

/* [Size] */
// length under the head
length = 25; // [8:5:100]
// shaft diameter
diameter = 6; // [3:0.5:16]

/* [Head] */
// across flats
flats = 10; // [6:1:30]
// head height
head_h = 4; // [2:1:12]

$fn = 48;
corners = flats / cos(30);
tip = min(diameter * 0.15, length / 4);

// Standing on its head: the hexagon lies flat on the bed.
cylinder(h = head_h, d = corners, $fn = 6);
translate([0, 0, head_h - 0.01]) {
    cylinder(h = length - tip + 0.01, d = diameter);
    translate([0, 0, length - tip]) cylinder(h = tip + 0.01, d1 = diameter, d2 = diameter - 2 * tip);
}
)scad")},
        {QStringLiteral("Socket bolt"),
            QString::fromUtf8(R"scad(// A socket head cap screw: round head, hex key recess.

/* [Size] */
// length under the head
length = 25; // [8:5:100]
// shaft diameter
diameter = 6; // [3:0.5:16]

/* [Head] */
// head diameter
head = 10; // [5:0.5:24]
// head height
head_h = 6; // [2:1:16]
// hex key size
key = 5; // [2:0.5:14]

$fn = 48;
key_corners = min(key, head * 0.8) / cos(30);
key_depth = head_h * 0.6;
tip = min(diameter * 0.15, length / 4);

// Standing on its head: the key recess opens onto the bed.
difference() {
    cylinder(h = head_h, d = head);
    translate([0, 0, -0.01]) cylinder(h = key_depth + 0.01, d = key_corners, $fn = 6);
}
translate([0, 0, head_h - 0.01]) {
    cylinder(h = length - tip + 0.01, d = diameter);
    translate([0, 0, length - tip]) cylinder(h = tip + 0.01, d1 = diameter, d2 = diameter - 2 * tip);
}
)scad")},
        {QStringLiteral("Hex nut"),
            QString::fromUtf8(R"scad(// A hex nut, with an optional washer face at the bottom.

/* [Size] */
// across flats
flats = 10; // [5:1:30]
// height
height = 5; // [2:1:20]
// thread the nut takes
thread = 6; // [2:0.5:24]

/* [Shape] */
// chamfer the bore
chamfer = true;

$fn = 48;
corners = flats / cos(30);
bore = min(thread, flats * 0.9);
bevel = chamfer ? min(bore * 0.15, height / 4) : 0;

difference() {
    cylinder(h = height, d = corners, $fn = 6);
    translate([0, 0, -1]) cylinder(h = height + 2, d = bore);
    if (chamfer) {
        translate([0, 0, -0.01]) cylinder(h = bevel + 0.01, d1 = bore + 2 * bevel, d2 = bore);
        translate([0, 0, height - bevel]) cylinder(h = bevel + 0.01, d1 = bore, d2 = bore + 2 * bevel);
    }
}
)scad")},
        {QStringLiteral("Open box"),
            QString::fromUtf8(
                R"scad(// An open box with straight walls. `wall` is thick enough to print alone.

/* [Size] */
// outside width
width = 80; // [20:5:200]
// outside depth
depth = 60; // [20:5:200]
// height
height = 35; // [10:5:150]

/* [Walls] */
// wall thickness
wall = 2.4; // [1.2:0.2:6]
// floor thickness
floor = 2; // [1:0.5:10]
// corner radius
radius = 4; // [0:1:20]

$fn = 48;
outer_r = max(min(radius, min(width, depth) / 2 - 0.1), 0.01);
inner_r = max(outer_r - wall, 0.01);

// The hull of four corner cylinders: a box with rounded corners.
module rounded(w, d, h, r) {
    hull() for (x = [r, w - r], y = [r, d - r])
        translate([x, y, 0]) cylinder(h = h, r = r);
}

difference() {
    rounded(width, depth, height, outer_r);
    translate([wall, wall, min(floor, height - 1)])
        rounded(width - 2 * wall, depth - 2 * wall, height, inner_r);
}
)scad")},
        {QStringLiteral("Round bowl"),
            QString::fromUtf8(
                R"scad(// A round bowl: a turned profile, so the wall follows the curve.

/* [Size] */
// outside diameter
diameter = 100; // [30:5:200]
// height
height = 45; // [15:5:120]

/* [Walls] */
// wall thickness
wall = 2.4; // [1.2:0.2:6]
// floor thickness
floor = 2.5; // [1:0.5:10]
// how much the wall turns in toward the rim, 0 is straight
roundness = 0.5; // [0:0.05:1]

$fn = 96;
// Points along the profile, more for a bigger bowl.
steps = max(12, round(diameter / 4));
radius = diameter / 2;
bottom = min(floor, height - 1);

// Outside radius at a height fraction t: widest low on the wall, turning in toward the rim.
function outside(t) = radius * (1 - 0.3 * roundness * t * t);

profile = concat(
    [[0, 0]],
    [for (i = [0:steps]) [outside(i / steps), i / steps * height]],
    [for (i = [steps:-1:0]) [outside((bottom + i / steps * (height - bottom)) / height) - wall,
                             bottom + i / steps * (height - bottom)]],
    [[0, bottom]]);

rotate_extrude() polygon(profile);
)scad")},
        {QStringLiteral("Divided tray"),
            QString::fromUtf8(R"scad(// A tray with walls and dividers, for small parts.

/* [Size] */
// outside width
width = 120; // [40:5:240]
// outside depth
depth = 80; // [40:5:240]
// height
height = 25; // [10:5:100]

/* [Grid] */
// columns
columns = 3; // [1:1:8]
// rows
rows = 2; // [1:1:8]

/* [Walls] */
// wall thickness
wall = 2; // [1.2:0.2:5]

$fn = 48;
cell_w = (width - wall) / columns;
cell_d = (depth - wall) / rows;

difference() {
    cube([width, depth, height]);
    translate([wall, wall, wall]) cube([width - 2 * wall, depth - 2 * wall, height]);
}
// Dividers between the cells, a little lower than the outer wall.
for (i = [1:1:columns - 1])
    translate([i * cell_w, 0, 0]) cube([wall, depth, height - wall]);
for (j = [1:1:rows - 1])
    translate([0, j * cell_d, 0]) cube([width, wall, height - wall]);
)scad")},
    };
    return samples;
}

} // namespace

const QList<Sample> &all()
{
    return table();
}

QString root()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/Tolvan/Samples");
}

int install(const QString &folder)
{
    const QFileInfo target(folder);
    if (target.exists() || target.isSymLink())
        return 0;
    int written = 0;
    for (const Sample &sample : all()) {
        const QString src = folder + QLatin1Char('/') + sample.name + QStringLiteral("/src");
        try {
            AtomicFile::makeFolder(src);
            AtomicFile::write(src + QStringLiteral("/main.scad"), sample.source.toUtf8());
            ++written;
        } catch (const FileError &) {
            // A sample that cannot be written is left out; the others still go in.
        }
    }
    return written;
}

} // namespace Samples
