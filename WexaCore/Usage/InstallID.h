#pragma once

#include <QString>

// The random identifier that ties one installation's usage events together without naming the
// user or the machine: a lower-case UUID kept alone in a file that only its owner may read. It
// is made when the first event is counted and goes when counting is turned off. Blocking file
// work: call it off the main thread.
namespace InstallID {

// The identifier the file holds (a UUID of either case, blanks around it allowed, at most 128
// bytes), in lower case; otherwise a new one, written to the file (folders made as needed) and
// given back even when it could not be stored. Never throws.
QString load(const QString &file);

} // namespace InstallID
