#pragma once

#include <functional>

struct TextScreen;

// Shows the grid on a terminal. The real one writes escape sequences; tests record what is shown.
struct Display {
    virtual ~Display() = default;
    // The first switch into the console's text mode: the grid takes over the terminal's screen.
    virtual void enterTextMode() = 0;
    // Makes the terminal show the grid and the cursor mark as they are now.
    virtual void present(const TextScreen& screen) = 0;
    // Gives the terminal back as it was found; the grid is no longer shown.
    virtual void restore(const TextScreen& screen) = 0;
};

// Delivers the keys typed on the terminal into the keyboard buffer.
struct KeySource {
    virtual ~KeySource() = default;
    // Moves whatever has been typed into the keyboard buffer (and raises a break request for a
    // break key), without waiting.
    virtual void collect() = 0;
    // Sleeps until input may have arrived, a signal needs attention, or timeoutMs have passed
    // (-1: no time limit). Spurious returns are allowed.
    virtual void wait(int timeoutMs) = 0;
};

// The platform side of the console. Unset parts are simply skipped.
struct Platform {
    Display* display = nullptr;
    KeySource* keys = nullptr;
    // Ends the process with the given status; must not return. Tests make it throw.
    std::function<void(int status)> exitProcess;
};

Platform& platform();
