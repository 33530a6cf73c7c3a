#pragma once

#include <cstdint>

namespace yagi {

// The calls into the web page that shows the console: its screen, its key wait, its sound and
// its end. The page's side lives in the page's script as Module.yagiPage.
namespace page {

// The grid's 2000 cells (character code, attribute) and the cursor mark.
void present(const std::uint8_t* cells, int cursorRow, int cursorColumn, bool cursorShown);

// The program has ended with status: the page shows, under the screen given back, the line that
// says how to start again, with the failure report the program wrote to its error output.
void showEnd(int status);

// The program stays suspended for good: the page, showing its end, runs on.
[[noreturn]] void halt();

// Returns when a key has arrived or timeoutMs have passed (-1: only a key). The program is
// suspended meanwhile; the page runs on.
void waitForInput(int timeoutMs);

// The page's audio clock in seconds, or a negative value while there is no sound output (the
// page opens it with the first key press).
double audioTime();
int audioSampleRate();
// Plays count mono samples from startTime on the audio clock.
void playSamples(const std::int16_t* samples, int count, double startTime);
// Silences at once everything given to playSamples.
void breakOffSound();

}  // namespace page

}  // namespace yagi
