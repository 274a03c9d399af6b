part_count = 4; // [1:8]
include <plates/common.scad>

module mw_plate_2() {
    part(2);
}
module mw_plate_1 () { part(1); }
// module mw_plate_3( is a comment but still counts
module mw_plate_1() { part(1); }
module mw_plate_99999999999999999999() { }
