/* [Label] */
// Size of the tag
size = "M"; // [S:Small, M:Medium, L:Large]
shape = "round"; // [round, square, hexagon]
// Text on the tag
label = "Hello; world";
quoted = "say \"hi\" \\ bye"; // a quoted text
empty = "";
side = "left"; // [1:5]
linear_extrude(2) text(label);
