// Key to screen: the time from writing a key to the pseudo-terminal until the last byte of the
// screen it causes has been read, for a character typed into the input line, for "a" on the
// result screen, and for escape back (as the kitty keyboard protocol's CSI 27 u, and as a lone
// Escape byte, which waits for the pause that tells it from the start of a sequence).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_measure.h"

namespace yagi {

namespace {

constexpr const char* kGammaText = " >>  Zurück zur Berechnung mit ESC ";
constexpr const char* kKittyEscape = "\x1b[27u";

struct Row {
    std::string name;
    std::vector<double> us;
    bool counted;  // held against the goal
};

// The number of bytes a key's answer takes, learnt once with the output left to settle.
std::size_t learn(PtySession& t, const std::string& key, int row, int column,
                  const std::string& text) {
    const std::size_t before = t.raw.size();
    t.send(key);
    if (!waitForShown(t, row, column, text, 200)) return 0;
    return t.raw.size() - before;
}

void add(Row& r, std::int64_t ns) {
    if (ns >= 0) r.us.push_back(static_cast<double>(ns) / 1000.0);
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    PtySession t(benchOptions(true));
    if (!waitForEntryPrompt(t)) {
        std::fprintf(stderr, "no entry screen: %s\n", t.errText.c_str());
        return 2;
    }
    Row typed{"typed character (readLine)", {}, true};
    Row erased{"backspace (readLine)", {}, true};
    const std::size_t typedBytes = learn(t, "1", 5, 46, "1");
    const std::size_t erasedBytes = learn(t, "\x7f", 5, 46, " ");
    for (int i = 0; i < rounds * 5; ++i) {
        add(typed, timedExchange(t, "1", typedBytes));
        add(erased, timedExchange(t, "\x7f", erasedBytes));
    }
    t.send("432\r10\r");
    if (!waitForResultScreen(t)) return 2;

    Row gamma{"'a' on the result screen", {}, true};
    Row kitty{"escape as CSI 27 u", {}, true};
    Row lone{"lone Escape (with its pause)", {}, false};
    const std::size_t gammaBytes = learn(t, "a", 22, 20, kGammaText);
    const std::size_t resultBytes = learn(t, kKittyEscape, 14, 13, " m  ↕");
    for (int i = 0; i < rounds; ++i) {
        pause(200);  // the greeting tones of the result screen have sounded
        add(gamma, timedExchange(t, "a", gammaBytes));
        pause(20);
        add(i % 2 == 0 ? kitty : lone,
            timedExchange(t, i % 2 == 0 ? kKittyEscape : "\x1b", resultBytes));
    }
    const std::size_t stray = drainQuiet(t, 300);

    std::puts("Key to screen, microseconds from writing the key until the last byte of its screen");
    std::puts("has been read (goal: median under 1000, the lone Escape's pause excepted)");
    const std::vector<int> widths = {30, 6, 8, 8, 8, 8, 6};
    std::puts(tableRow({"key", "runs", "bytes", "median", "p90", "max", "goal"}, widths).c_str());
    const std::size_t bytes[] = {typedBytes, erasedBytes, gammaBytes, resultBytes, resultBytes};
    int missed = 0, i = 0;
    for (const Row* r : {&typed, &erased, &gamma, &kitty, &lone}) {
        const Summary s = summarise(r->us);
        const bool ok = !r->us.empty() && s.median < 1000.0;
        if (r->counted && !ok) ++missed;
        std::puts(tableRow({r->name, std::to_string(r->us.size()), std::to_string(bytes[i++]),
                            fixed(s.median, 0), fixed(s.p90, 0), fixed(s.max, 0),
                            r->counted ? (ok ? "met" : "MISSED") : "-"},
                           widths)
                      .c_str());
    }
    if (stray != 0) {
        std::printf("warning: %zu bytes came after the measured screens\n", stray);
        ++missed;
    }
    return missed == 0 ? 0 : 1;
}
