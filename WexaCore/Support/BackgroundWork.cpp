#include "WexaCore/Support/BackgroundWork.h"

#include <sys/resource.h>
#include <unistd.h>

QThreadPool &BackgroundWork::pool()
{
    static QThreadPool background;
    return background;
}

void BackgroundWork::giveWay()
{
    // Linux keeps a niceness per thread; raising one's own needs no privilege. A thread it
    // cannot lower keeps its share, which only makes its work compete as any other does.
    const id_t thread = id_t(gettid());
    if (getpriority(PRIO_PROCESS, thread) < niceness)
        setpriority(PRIO_PROCESS, thread, niceness);
}
