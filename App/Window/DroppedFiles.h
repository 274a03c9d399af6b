#pragma once

#include <QStringList>

class QMimeData;

// What a drop on the window carries that the library can take: the local folders and ".scad"
// files among its URLs, in their order. A drop of nothing else is refused.
namespace DroppedFiles {

QStringList usable(const QMimeData *data);

} // namespace DroppedFiles
