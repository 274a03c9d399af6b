/* [Colours] */
// Body colour
body = "#FF6600"; // color
accent = "#11223344"; //Color
named = "red"; // color
count = 3; // color
color(body) cube(10);
