#pragma once

// Takes over the terminal on standard input and output: raw mode, signal handling, and the
// display and key source of the platform. Returns false (after saying why on standard error)
// when the terminal cannot be used.
bool openTerminal();
