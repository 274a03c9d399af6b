#include "App/Studio/StudioTasks.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <array>

void StudioTasks::endAll()
{
    const std::array kinds {&reopen, &scan, &receive, &load, &localCheck, &check, &sourceKey,
        &version, &build, &mesh, &quickLook, &paint, &thumbnail, &batch, &setImport};
    while (true) {
        for (TaskSlot *kind : kinds)
            kind->cancel();
        if (std::ranges::none_of(
                kinds, [](const TaskSlot *kind) { return kind->liveFrames() > 0; }))
            return;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
