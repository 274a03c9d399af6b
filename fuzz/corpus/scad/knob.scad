/* [Knob] */
// Knob diameter
diameter = 30; // [10:80]
// Number of grips
grips = 12; // [6, 12, 18, 24]
// Style of the grip
style = "round"; // [round:Round grips, flat:Flat grips]
// Label on top
label = "VOL";
knurled = false;
size = [10, 20, 5];
tint = "#202020"; // color

/* [Shaft] */
shaft = 6; // [3:0.5:12]

cylinder(d = diameter, h = 10);
