#pragma once

#include "console/linux/terminal_session.h"

namespace yagi {

// Stops the program's job as the terminal's suspend character would have: SIGTSTP to the
// terminal's foreground process group. The handler of SIGTSTP then gives the terminal back, and
// on the continue takes it again and repaints, as after a Ctrl+Z that the kernel saw. Used when
// the terminal reports Ctrl+Z as a sequence (the kitty keyboard protocol), which the line
// discipline does not turn into the signal. The other signal characters need no such help:
// the interrupt character is switched off, and the quit character (Ctrl+\) is the break key,
// which the decoder already turns into the break request in every form.
void suspendAsTheTerminalWould(const TerminalSession& session);

}  // namespace yagi
