/*
 * Links the console's shared grid to its display port.
 */
#include "console/display.h"

#include "console/console.h"

namespace yagi {

void presentScreen() {
    Console& c = console();
    c.ports.display->present(c.screen);
}

void restoreDisplay() {
    Console& c = console();
    // Changes the grid only; the terminal is left to restore().
    giveBack(c.screen);
    c.ports.display->restore();
}

}  // namespace yagi
