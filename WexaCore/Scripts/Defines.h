#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QStringList>

struct Parameter;
struct ScriptSchema;
struct StoredValue;

// Checks values against their parameters and turns a value set into the assignments OpenSCAD
// receives, one after each -D switch.
namespace Defines {

// Throws DefineError when the value does not fit: a finite number for sliders and numbers, one
// of the options or the parameter's own default for a choice, a switch for a toggle, a text for
// text and font, a non-empty list of finite numbers for a vector, "#" and six or eight hex digits
// for a colour. A slider's range and step are not enforced.
void check(const Parameter &parameter, const ParamValue &value);

// Whether the value a reference stands for passes check(), told without reading its file: a
// kept value holds only finite numbers, and a list is kept only when it has some.
bool fits(const Parameter &parameter, const StoredValue &stored);

// "name=literal" for each value, in ascending name order. Throws DefineError for the first name
// the schema lacks or whose value does not fit; no partial list is returned.
QStringList make(const ScriptSchema &schema, const ParamValues &values);

} // namespace Defines
