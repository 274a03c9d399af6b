#include "WexaCore/Support/BackgroundWork.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

QThreadPool &BackgroundWork::pool()
{
    static QThreadPool background;
    return background;
}

int BackgroundWork::niceness()
{
    // Linux keeps a niceness per thread, named by its thread id.
    return getpriority(PRIO_PROCESS, id_t(gettid()));
}

int BackgroundWork::nicenessFor(int caller)
{
    return std::min(caller + step, maxNiceness);
}

void BackgroundWork::giveWay(int wanted)
{
    // Raising one's own niceness needs no privilege. A thread it cannot raise keeps its share,
    // which only makes its work compete as any other does.
    const id_t thread = id_t(gettid());
    if (getpriority(PRIO_PROCESS, thread) < wanted)
        setpriority(PRIO_PROCESS, thread, wanted);
}
