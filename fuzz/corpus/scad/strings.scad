module label_plate(lines) {
      banner = "Tolvan   
   plate   {not a block}
   [nor a vector]";
  echo(banner);
        note = "tab	inside and \"quoted\" text // not a comment /* nor this */";
   echo(note);
    joined = "first \
      second";
      echo(joined);
 for (l = lines) {
echo(str("line: ", l, "   "));
      }
  raw = "crinside";
    echo(len(raw), raw);
  trailing = "ends with blanks   
";
  echo(trailing);
}

label_plate(["alpha", "beta"]);
