#pragma once

#include <cstddef>
#include <string>

#include "console/core/keys/key_event.h"
#include "console/linux/terminal_session.h"

namespace yagi {

// The terminal's window, where it opens smaller than the grid (most open at 80x24): at the first
// start the program asks it to grow to at least 25 x 80 (CSI 8 ; rows ; columns t, never
// shrinking either dimension), and gives it its size back whenever the terminal is given back
// (the end, every way out, a stop) and takes it again on a continue. A terminal that does not
// grow (xterm by default, mosh) keeps its size, and the notice tells how to go on.

// The request to grow the window, "" where it is large enough or its size is unknown; notes in
// the session the size found and the size asked for. For the first start.
std::string growWindow(TerminalSession& session, TerminalSize found);

// Whether the terminals of that family take the size asked for as their screen's without
// growing their window: konsole sets its screen to the rows and columns asked for (and tells
// the program so) but only hints its window at the new size, which stays as it was; the screen's
// first rows then lie above the window, and the cursor is drawn where the screen's rows would
// be. Such a window is left as it is, and the notice says how to go on.
bool growsWithoutWindow(TerminalFamily family);

// The bytes that give the window its size found at start back: only where the program asked it
// to grow and it has the size asked for now (a window the user has resized since is left as it
// is). Async-signal-safe; returns the length, at most capacity.
std::size_t composeWindowGiveBack(const TerminalSession& session, char* buffer,
                                  std::size_t capacity) noexcept;

// The bytes that ask the window to grow again after a stop, where the program asked it to grow
// at the start and it is smaller than the grid now. Async-signal-safe.
std::size_t composeWindowRetake(const TerminalSession& session, char* buffer,
                                std::size_t capacity) noexcept;

}  // namespace yagi
