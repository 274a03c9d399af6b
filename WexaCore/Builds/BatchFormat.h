#pragma once

#include <QString>

// The clock read-out of the batch overlay and its estimate: "m:ss", from an hour "h:mm:ss".
namespace BatchFormat {

QString clock(double seconds);

} // namespace BatchFormat
