#pragma once

#include "console/linux/terminal_session.h"

// Installs the handlers that keep the terminal usable whatever happens to the program:
// SIGINT and SIGQUIT raise the break request, SIGTERM and SIGHUP ask for termination,
// SIGWINCH repaints, SIGTSTP gives the terminal back before stopping and SIGCONT takes it
// again, and the fatal signals give it back before the program dies. The session must live
// as long as the program.
void installTerminalSignals(TerminalSession& session);
