include <BOSL2/std.scad>
use<lib/knobs.scad>
// Described, but the include line below clears it
include <base.scad>
thickness = 2; // [1:5]

/* [Global] */
// Resolution
resolution = 48; // [16:128]

/* [Size] */
length = 100; // [50:200]
/* [Empty tab] */
/* [Size] */
width = 50; // [20:100]
