#include "console/terminal.h"

#include <cstdio>

// Placeholder until the terminal driver lands.
bool openTerminal() {
    std::fputs("yagi: terminal driver missing\n", stderr);
    return false;
}
