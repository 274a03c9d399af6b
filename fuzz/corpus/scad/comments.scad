/* [Comments] */
// A block comment that holds braces and code:
/*
module hidden() {
    echo("must not run");
    }
      */
count = 3; // [1:10]   
module rings(n) {
    /* an inner note { with a brace
         that spans lines   
    } */
  for (i = [1:n]) { echo(ring = i); } // one-line block
       // a line comment with a lone CRecho("hidden behind the CR");
  echo("after the comment");
}
  rings(count); /* tail */ echo("done");
