/* [Knob] */
diameter = 30; // [10:80]
grip_count = 12; // [6:1:36]

/* [Hidden] */
$fn = 64;
epsilon = 0.01;
// never shown
secret = 5; // [1:10]

/* [Shaft] */
shaft = 6; // [3:12]

cylinder(d = diameter, h = 10);
