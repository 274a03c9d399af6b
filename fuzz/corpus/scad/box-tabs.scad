// Parametric storage box
// by a maker

/* [Size] */
// Outer width of the box
width = 40; // [10:100]
// Outer depth
depth = 30; // [10:5:100]
height = 20; //[5:0.5:60]

/* [Lid] */
// Add a lid
lid = true;
lid_gap = 0.2; // clearance between lid and box

module box() {
    cube([width, depth, height]);
}
box();
