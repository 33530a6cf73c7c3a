#include "console/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "console/core/browser_keys.h"
#include "console/core/cp437.h"
#include "console/core/text_screen.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/web/page.h"
#include "console/web/tone_player.h"

static_assert(sizeof(Cell) == 2, "the page reads the cells as pairs of bytes");
static_assert(sizeof(TextScreen::cells) == 4000);

namespace {

struct PageDisplay final : Display {
    void enterTextMode() override {}
    void present(const TextScreen& s) override {
        page::present(reinterpret_cast<const std::uint8_t*>(s.cells.data()), s.cursorRow,
                      s.cursorColumn, s.cursorShown);
    }
    // The page's screen is given back blank, with the cursor mark at the top left.
    void restore(const TextScreen&) override {
        TextScreen blank;
        page::present(reinterpret_cast<const std::uint8_t*>(blank.cells.data()), 1, 1, true);
    }
};

// The page hands key presses over as they happen (yagi_key below), so collecting has nothing
// to do; waiting lets the page run until a key arrives, and also wakes up to keep the tone
// player going while it sounds.
struct PageKeys final : KeySource {
    void collect() override {}
    void wait(int timeoutMs) override {
        web_tones::pump();
        if (web_tones::busy()) {
            timeoutMs = timeoutMs < 0 ? web_tones::kPumpIntervalMs
                                      : std::min(timeoutMs, web_tones::kPumpIntervalMs);
        }
        page::waitForInput(timeoutMs);
        web_tones::pump();
    }
};

PageDisplay pageDisplay;
PageKeys pageKeys;

}  // namespace

void installWebPlatform() {
    Platform& p = platform();
    p.display = &pageDisplay;
    p.keys = &pageKeys;
    // The end has been shown by then; the page stays as it is.
    p.exitProcess = [](int) { page::halt(); };
}

// Called by the page for every key press: the PC key goes into the keyboard buffer, Ctrl+Break
// raises the break request. key and code are the press's key value and code; flags hold Shift
// (1), Ctrl (2), Alt (4), AltGr (8), the system key (16) and Caps Lock (32). Returns whether the
// press meant a PC key.
extern "C" EMSCRIPTEN_KEEPALIVE int yagi_key(const char* key, const char* code, int flags) {
    pc_keys::BrowserModifiers m;
    m.shift = flags & 1;
    m.ctrl = flags & 2;
    m.alt = flags & 4;
    m.altGraph = flags & 8;
    m.meta = flags & 16;
    m.capsLock = flags & 32;
    pc_keys::Events events;
    pc_keys::addBrowserKey(events, key, code, m);
    for (const KeyEvent& e : events) {
        if (e.kind == KeyEventKind::Break) requestBreak();
        if (e.kind == KeyEventKind::Key) pushKey(e.key);
    }
    return events.empty() ? 0 : 1;
}

// The glyph of a code page 437 code as a Unicode code point, for the page's text mirror.
extern "C" EMSCRIPTEN_KEEPALIVE int yagi_glyph(int code) {
    return static_cast<int>(cp437ToUnicode(static_cast<std::uint8_t>(code)));
}
