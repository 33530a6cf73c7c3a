// Key to screen: the time from writing a key to the pseudo-terminal until the last byte of the
// screen it causes has been read, for yagi and for ncurses showing the same screens, key by key
// in turn, with the programs on one processor and on all: a character typed into the input line,
// Backspace, "a" on the result screen (the gamma match), and escape back to the result screen as
// a lone Escape byte (which waits for the pause that tells it from the start of a sequence, 25 ms
// in both) and, for yagi, as the kitty keyboard protocol's CSI 27 u, which needs no pause.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/road.h"

namespace yagi {

namespace {

constexpr const char* kGammaText = " >>  Zurück zur Berechnung mit ESC ";
constexpr const char* kKittyEscape = "\x1b[27u";

struct Times {
    std::vector<double> typed, erased, gamma, lone, kitty;  // microseconds
};

struct Subject {
    std::unique_ptr<PtySession> t;
    std::size_t typedBytes = 0, erasedBytes = 0, gammaBytes = 0, resultBytes = 0;
    Times times;
};

// The number of bytes a key's answer takes, learnt once with the output left to settle.
std::size_t learn(PtySession& t, const std::string& key, int row, int column,
                  const std::string& text) {
    const std::size_t before = t.raw.size();
    t.send(key);
    if (!waitForShown(t, row, column, text, 200)) return 0;
    return t.raw.size() - before;
}

void add(std::vector<double>& v, std::int64_t ns) {
    if (ns >= 0) v.push_back(static_cast<double>(ns) / 1000.0);
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool measure(std::vector<Subject>& subjects, int rounds) {
    for (Subject& s : subjects) {
        if (!waitForEntryPrompt(*s.t)) return false;
        s.typedBytes = learn(*s.t, "1", 5, 46, "1");
        s.erasedBytes = learn(*s.t, "\x7f", 5, 46, " ");
    }
    for (int i = 0; i < rounds * 5; ++i) {
        for (Subject& s : subjects) add(s.times.typed, timedExchange(*s.t, "1", s.typedBytes));
        for (Subject& s : subjects) add(s.times.erased, timedExchange(*s.t, "\x7f", s.erasedBytes));
    }
    for (Subject& s : subjects) {
        s.t->send("145\r5\r");
        if (!waitForResultScreen(*s.t)) return false;
        s.gammaBytes = learn(*s.t, "a", 22, 20, kGammaText);
        s.resultBytes = learn(*s.t, "\x1b", 14, 13, " m  ↕");
    }
    for (int i = 0; i < rounds; ++i) {
        pause(200);  // the greeting tones of the result screen have sounded
        for (Subject& s : subjects) add(s.times.gamma, timedExchange(*s.t, "a", s.gammaBytes));
        pause(20);
        // yagi takes escape in both forms in turn; ncurses knows only the lone Escape.
        Subject& y = subjects[0];
        if (i % 2 == 0) {
            add(y.times.kitty, timedExchange(*y.t, kKittyEscape, y.resultBytes));
        } else {
            add(y.times.lone, timedExchange(*y.t, "\x1b", y.resultBytes));
        }
        Subject& p = subjects[1];
        add(p.times.lone, timedExchange(*p.t, "\x1b", p.resultBytes));
    }
    return true;
}

std::string ms(double us) {
    return fixed(us / 1000.0, 3);
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    std::puts("Key to screen, milliseconds from writing the key until the last byte of its screen");
    std::puts("has been read; yagi and ncurses key by key in turn (goal for yagi: p50 under 1 ms,");
    std::puts("the lone Escape's pause excepted, which must stay as it is: 25 ms)");
    const std::vector<int> widths = {40, 6, 8, 8, 8, 10, 6};
    int missed = 0;
    for (const int cpu : {0, -1}) {
        std::vector<Subject> subjects(2);
        subjects[0].t = startOn(benchOptions(true), cpu);
        subjects[1].t = startOn(peerOptions(true), cpu);
        const bool done = measure(subjects, rounds);
        const std::size_t stray = drainQuiet(*subjects[0].t, 300);
        pinBench(-1);
        if (!done) {
            std::fprintf(stderr, "a screen did not show\n");
            return 2;
        }
        const std::string where = cpu < 0 ? "all processors" : "one processor";
        std::printf("\n%s\n", where.c_str());
        std::puts(
            tableRow({"key", "runs", "bytes", "p50", "p99", "x ncurses", "goal"}, widths).c_str());
        const Times& y = subjects[0].times;
        const Times& p = subjects[1].times;
        struct Row {
            const char* name;
            const std::vector<double>& yagi;
            const std::vector<double>* peer;
            std::size_t bytes, peerBytes;
            bool counted;
        };
        const Row rows[] = {
            {"typed character", y.typed, &p.typed, subjects[0].typedBytes, subjects[1].typedBytes,
             true},
            {"Backspace", y.erased, &p.erased, subjects[0].erasedBytes, subjects[1].erasedBytes,
             true},
            {"'a' on the result screen", y.gamma, &p.gamma, subjects[0].gammaBytes,
             subjects[1].gammaBytes, true},
            {"escape back as CSI 27 u", y.kitty, nullptr, subjects[0].resultBytes, 0, true},
            {"escape back as a lone Escape", y.lone, &p.lone, subjects[0].resultBytes,
             subjects[1].resultBytes, false},
        };
        std::string summary;
        bool met = stray == 0;
        for (const Row& r : rows) {
            const Summary s = summarise(r.yagi);
            const bool ok = !r.yagi.empty() && s.median < 1000.0;
            if (r.counted) met = met && ok;
            std::string vsPeer = "-";
            if (r.peer != nullptr) vsPeer = fixed(s.median / summarise(*r.peer).median, 2);
            std::puts(tableRow({std::string("yagi, ") + r.name, std::to_string(r.yagi.size()),
                                std::to_string(r.bytes), ms(s.median), ms(s.p99), vsPeer,
                                r.counted ? (ok ? "met" : "MISSED") : "-"},
                               widths)
                          .c_str());
            if (r.peer != nullptr) {
                const Summary q = summarise(*r.peer);
                std::puts(
                    tableRow({std::string("ncurses, ") + r.name, std::to_string(r.peer->size()),
                              std::to_string(r.peerBytes), ms(q.median), ms(q.p99), "", ""},
                             widths)
                        .c_str());
            }
            if (r.counted) {
                if (!summary.empty()) summary += ", ";
                summary += std::string(r.name) + " " + ms(s.median) + "/" + ms(s.p99);
            }
        }
        if (stray != 0) std::printf("warning: %zu bytes came after the measured screens\n", stray);
        missed += met ? 0 : 1;
        figure("key to screen, " + where + ", p50/p99 ms", summary, "p50 under 1 ms", met);
        if (cpu < 0) {
            const Summary lone = summarise(y.lone);
            const Summary peerLone = summarise(p.lone);
            const Summary kitty = summarise(y.kitty);
            // The pause stays what the terminal protocol needs, no longer; CSI 27 u needs none.
            const bool kept =
                lone.median > 20000 && lone.median < 1.2 * peerLone.median && kitty.median < 1000;
            missed += kept ? 0 : 1;
            figure("a lone Escape",
                   ms(lone.median) + " ms (ncurses " + ms(peerLone.median) + " ms); as CSI 27 u " +
                       ms(kitty.median) + " ms",
                   "kept (25 ms); with the kitty protocol 0", kept);
        }
    }
    return missed == 0 ? 0 : 1;
}
