#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QList>
#include <QString>

struct Parameter;

// The text a user types into a batch value field, and the limits of a batch.
namespace BatchValues {

inline constexpr int maxBuilds = 512;
inline constexpr int maxValues = 64;
inline constexpr int maxAxes = 4;
// Plans of more builds are confirmed before they start.
inline constexpr int confirmAbove = 8;

// A range "start..end:step" for number-like parameters, else a list split at ",", ";", line
// feeds and tabs; repeats dropped. Throws ModelError::refused with the sentence.
QList<ParamValue> parse(const QString &text, const Parameter &parameter);
// Example text for the parameter's field.
QString suggestion(const Parameter &parameter);

} // namespace BatchValues
