// Number of compartments
count = 2; // [1:One, 2:Two, 3:Three]
// Rotation in degrees
angle = 45; // [0, 45, 90, 135]
// A single allowed size
only = 7; // [7]
// Mixed list is no choice
mixed = 3; // [a, b]
layers = 0.2; // [0.1:Fine, 0.2:Normal, 0.3:Draft]
for (i = [0:count - 1]) translate([i * 20, 0, 0]) cube(10);
