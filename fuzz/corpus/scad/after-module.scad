width = 10; // [1:20]
use <before.scad>
module foo() {
    cube(width);
}
height = 5; // [1:10]
include <after.scad>
foo();
