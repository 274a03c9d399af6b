#pragma once

#include "WexaCore/Scripts/ParamKind.h"
#include "WexaCore/Scripts/ParamValue.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <QString>

#include <optional>

// Reads the customizer conventions at the top of an OpenSCAD script: assignments with a
// trailing comment become parameters, the comment line above one its description, a block
// comment holding only [Name] opens a tab (a tab named hidden hides what follows), and reading
// stops at the first line of code that opens a brace. Include and use names and plate module
// numbers are collected too. Nothing is evaluated: lines it does not understand are skipped.
// Pure and thread-safe.
namespace ScadParser {

// Never fails; a text without assignments gives a schema without parameters.
ScriptSchema parse(const QString &text);

// A literal default: true or false, a text between double quotes (the escapes \\, \", \n, \t
// and \r resolved as OpenSCAD resolves them), a bracketed list of numbers, or a number.
std::optional<ParamValue> value(const QString &text);

// The kind a bracketed hint gives a number or text default: a slider for [min:max] or
// [min:step:max], and for a number default also for [max] (from 0 in steps of 1); a choice for
// a list of values with optional labels ([S:Small, M:Medium]). A text option's value in quotes
// (["round", "flat"], ["":Regular]) is the text between them, read as a text default is.
std::optional<ParamKind> options(const QString &hint, const ParamValue &value);

// A decimal number with an optional leading minus and fraction: 5, -2.5, 5., .5; no plus
// sign, no exponent.
std::optional<double> num(const QString &text);

} // namespace ScadParser
