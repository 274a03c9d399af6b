/* [Frame] */
// Frame width
frame = 25; // [10:50]
// Show glass
glass = true;
cube(frame);
