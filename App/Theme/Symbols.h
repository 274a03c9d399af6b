#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The icons of the views, named by the system symbols the views are designed with ("hammer",
// "folder", …) and drawn from the breeze icon theme, which the application loads as its own so
// the look does not depend on the desktop.
namespace Symbols {

// Makes breeze (breeze-dark in the dark appearance) the icon theme of the process.
void useBundledTheme();
// The icon of a symbol; a null icon for a symbol the table lacks.
QIcon icon(const QString &symbol);
// The theme icon name a symbol maps to; empty when the table lacks it.
QString themeName(const QString &symbol);
// Every symbol the table maps.
QStringList symbols();

} // namespace Symbols
