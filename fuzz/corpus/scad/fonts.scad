/* [Text] */
// Font of the label
face = "Liberation Sans:style=Bold"; // font
size = 3; // font
message = "Tolvan"; // the message
text(message, font = face, size = size);
