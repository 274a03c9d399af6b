#pragma once

#include <QStringView>

namespace Blanks {

// The text without the spaces and tabs at its ends. Line breaks and other white space are kept:
// what they mean differs by caller (a search, a name, a line of a stream).
QStringView trimmed(QStringView text);

} // namespace Blanks
