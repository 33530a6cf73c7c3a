/*
 * Stops the foreground job, or failing that this process, through SIGTSTP.
 */
#include "console/linux/terminal_suspend.h"

#include <unistd.h>

#include <csignal>

namespace yagi {

void suspendAsTheTerminalWould(const TerminalSession& session) {
    const pid_t group = tcgetpgrp(session.inFd);
    // A failed tcgetpgrp gives -1, which negated would signal process 1.
    if (group <= 0 || kill(-group, SIGTSTP) != 0) raise(SIGTSTP);
}

}  // namespace yagi
