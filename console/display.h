#pragma once

namespace yagi {

// The grid and the display port.

// Hands the grid to the display so that the terminal shows it; called before every wait.
void presentScreen();
// Gives the display back: the grid as after the program (blank once it was switched into the
// text mode), the terminal as it was found.
void restoreDisplay();

}  // namespace yagi
