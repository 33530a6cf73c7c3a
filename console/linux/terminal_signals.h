#pragma once

#include "console/linux/terminal_session.h"

// Installs the handlers that keep the terminal usable whatever happens to the program:
// SIGINT and SIGQUIT raise the break request, SIGTERM and SIGHUP ask for termination,
// SIGWINCH repaints, SIGTSTP, SIGTTIN and SIGTTOU give the terminal back before stopping and
// SIGCONT takes it again, and every other signal that would end the program gives it back
// before the program dies of it. The session must live as long as the program.
void installTerminalSignals(TerminalSession& session);
