#pragma once

namespace yagi {

// Starts the console on the terminal of standard input and output, with the Linux ports: the
// terminal's display, keys and signals, and the tone player thread. The composition root: the
// one place that decides which port the console gets.
void startLinuxConsole();

}  // namespace yagi
