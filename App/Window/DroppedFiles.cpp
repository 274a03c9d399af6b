#include "App/Window/DroppedFiles.h"

#include "App/Studio/LibraryReceiver.h"

#include <QMimeData>
#include <QUrl>

namespace DroppedFiles {

QStringList usable(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && LibraryReceiver::usable(url.toLocalFile()))
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace DroppedFiles
