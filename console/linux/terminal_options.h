#pragma once

#include "console/linux/terminal_caps.h"

namespace yagi {

// How the terminal shows the grid, from the environment (TERM, COLORTERM, TMUX, the user's
// locale) and the terminal's terminfo entry; or why it cannot show it.
DisplayChoice displayChoiceFromEnvironment();

}  // namespace yagi
