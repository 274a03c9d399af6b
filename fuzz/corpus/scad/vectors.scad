// Outer size
size = [10, 20, 5];
offset = [0,0]; // shift of the part
pad = [1,,2];
none = [];
blank = [ ];
neg = [-1.5, .5, 3.];
cube(size);
