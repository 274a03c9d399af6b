#include "WexaCore/Meshes/PictureSize.h"

#include <algorithm>

namespace PictureSize {

QSize fitted(QSize size, int longest)
{
    if (size.width() <= longest && size.height() <= longest)
        return size;
    const QSize scaled = size.scaled(longest, longest, Qt::KeepAspectRatio);
    return {std::max(scaled.width(), 1), std::max(scaled.height(), 1)};
}

} // namespace PictureSize
