#pragma once

#include "console/core/terminal_render.h"

namespace yagi {

// How the terminal shows the grid, read from the environment: 24-bit colour when COLORTERM
// says so, the Linux console's ways for TERM=linux, UTF-8 glyphs when the user's locale takes
// them.
DisplayOptions displayOptionsFromEnvironment();

}  // namespace yagi
