/*
 * Carries the console's calls over to the page's script, mostly as methods of Module.yagiPage.
 * Pointers arrive in JavaScript as byte offsets into the program's memory, so cells and samples
 * are passed as views of that memory, not as copies. The two async stubs suspend the C++ stack
 * while the browser's event loop keeps running.
 */
#include "console/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, yagiPresent, (const std::uint8_t* cells, int row, int column, int shown), {
    Module.yagiPage.present(HEAPU8.subarray(cells, cells + 4000), row, column, shown !== 0);
});
EM_JS(void, yagiShowEnd, (int status), { Module.yagiPage.showEnd(status); });
EM_ASYNC_JS(void, yagiWaitForInput, (int timeoutMs), {
    await Module.yagiPage.waitForInput(timeoutMs);
});
// Awaits a promise that never resolves, so the program stays suspended.
EM_ASYNC_JS(void, yagiHalt, (), { await new Promise(() => {}); });
EM_JS(double, yagiAudioTime, (), { return Module.yagiPage.audioTime(); });
EM_JS(int, yagiAudioSampleRate, (), { return Module.yagiPage.audioSampleRate(); });
// HEAP16 counts in 16-bit units, so the byte address is halved: samples at 4096 start at index
// 2048.
EM_JS(void, yagiPlaySamples, (const std::int16_t* samples, int count, double startTime), {
    Module.yagiPage.playSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + count), startTime);
});
EM_JS(void, yagiBreakOffSound, (), { Module.yagiPage.breakOffSound(); });
// clang-format on

namespace yagi {

namespace page {

void present(const std::uint8_t* cells, int cursorRow, int cursorColumn, bool cursorShown) {
    yagiPresent(cells, cursorRow, cursorColumn, cursorShown ? 1 : 0);
}

void showEnd(int status) {
    yagiShowEnd(status);
}

void halt() {
    // The loop keeps the noreturn promise even if the stub were to return.
    for (;;) yagiHalt();
}

void waitForInput(int timeoutMs) {
    yagiWaitForInput(timeoutMs);
}

double audioTime() {
    return yagiAudioTime();
}

int audioSampleRate() {
    return yagiAudioSampleRate();
}

void playSamples(const std::int16_t* samples, int count, double startTime) {
    yagiPlaySamples(samples, count, startTime);
}

void breakOffSound() {
    yagiBreakOffSound();
}

}  // namespace page

}  // namespace yagi
