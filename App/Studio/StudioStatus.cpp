#include "App/Studio/StudioStatus.h"

QDebug operator<<(QDebug debug, const StudioStatus &status)
{
    static const char *const names[] = {"failed", "idle", "opening", "building", "done", "stale"};
    QDebugStateSaver saver(debug);
    debug.nospace() << "Status(" << names[int(status.value)];
    if (status.value == StudioStatus::Case::failed)
        debug << ", " << status.message;
    debug << ")";
    return debug;
}
