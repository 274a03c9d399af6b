#include "ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace ChildProcess {

std::function<void()> ownSessionTiedToUs()
{
    const pid_t parent = ::getpid();
    return [parent] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died between the fork and the prctl sends no signal any more.
        if (::getppid() != parent)
            ::_exit(127);
    };
}

} // namespace ChildProcess
