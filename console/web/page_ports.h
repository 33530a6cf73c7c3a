#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "console/core/ports.h"

namespace yagi {

// The ports of a web page: its canvas screen, its key presses and its audio clock. Nothing
// runs beside the program: its waits let the page run (and advance the tone player).

// Shows the grid on the page; given back, the page shows the blank screen with the cursor mark
// at the top left.
struct PageDisplay : Display {
    void enterTextMode() override {}
    void present(const TextScreen& screen) override;
    void restore() override;
};

// The tones on the page's audio clock, advanced by the program's waits (the queue's passTime).
struct PageToneOutput : ToneOutput {
    void start(ToneQueue& q, std::function<bool()> abandon) override;
    // Lets the page run until what is queued has been heard, unless abandoned.
    ToneStop stop(ToneQueue& q) override;
    // Lets the page run for about timeoutMs (-1: until a key), advancing the player meanwhile.
    void pass(int timeoutMs);

    ToneQueue* queue = nullptr;
    std::function<bool()> abandon;
};

// The page's key presses (yagi_key hands them over), as PC keys and break requests.
struct PageKeys : KeySource {
    explicit PageKeys(PageToneOutput& tonesToAdvance) : tones(tonesToAdvance) {}
    // Hands over the presses in order, no more than room; the rest wait here.
    bool collect(std::vector<KeyEvent>& out, std::size_t room) override;
    bool wait(int timeoutMs) override;

    PageToneOutput& tones;
    std::vector<KeyEvent> typed;  // since the last collect
};

// The page's key source, which yagi_key feeds, and the tone output it advances.
PageKeys& pageKeys();
PageToneOutput& pageTones();

}  // namespace yagi
