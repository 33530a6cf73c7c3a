// Start and memory: the time from starting the program in a pseudo-terminal until its first
// complete entry screen has been read, on one processor and on all, against ncurses drawing the
// same screen, alternating run by run; the peak resident memory after every screen of the road
// and after a paste of 10 MB into the input line, against ncurses doing the same.
//
// The program asks the terminal for its cursor shape at the start and sets the PC's shape once
// the answer is in; ncurses asks nothing and sets no shape. For the figure with the goal the
// terminal's answers are held back, so that both are timed to the same screen (glyphs, colours,
// cursor place) and the program's time does not include a round trip through the bench's
// terminal that ncurses does not make; the time with the answers, to the shape set, is shown
// beside it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/road.h"

namespace yagi {

namespace {

// A home whose sound configuration sends the default device to a file at the real pace.
std::string homeWithFileSound() {
    char dir[] = "/tmp/yagi-bench-home-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::exit(2);
    std::ofstream(std::string(dir) + "/.asoundrc")
        << "pcm.!default { type file; slave.pcm \"null\"; file \"" << dir
        << "/out.wav\"; format \"wav\" }\n";
    return dir;
}

// The length of the first complete screen, learnt once with the output left to settle.
std::size_t entryLength(const PtyOptions& o) {
    PtySession t(o);
    if (!stepShown(t, designRoad().front(), 200)) std::exit(2);
    return t.raw.size();
}

// Microseconds until the first screen's bytes have been read, -1 when they never came.
double timeToEntry(const PtyOptions& o, std::size_t bytes, int cpu) {
    const std::int64_t start = nowNs();
    std::unique_ptr<PtySession> t = startOn(o, cpu);
    if (!t->waitUntil([&] { return t->raw.size() >= bytes; }, std::chrono::seconds(5))) return -1;
    return static_cast<double>(nowNs() - start) / 1000.0;
}

struct Case {
    std::string name;
    PtyOptions options;
    std::size_t bytes = 0;
    std::vector<double> us;
};

// The peak resident memory after each screen of the road (the largest of them), in KiB.
long peakAlongRoad(const PtyOptions& o) {
    PtySession t(o);
    long peak = 0;
    for (const RoadStep& s : designRoad()) {
        if (s.shows.empty()) break;  // the end
        if (!takeStep(t, s, 100)) return -1;
        peak = std::max(peak, statusKb(t.pid, "VmHWM"));
    }
    return peak;
}

// The peak resident memory after 10 MB typed into the entry screen's input line at once.
long peakAfterPaste(const PtyOptions& o) {
    PtySession t(o);
    if (!stepShown(t, designRoad().front(), 100)) return -1;
    if (!paste(t, std::string(10 * 1024 * 1024, '7'))) return -1;
    t.settle(300, std::chrono::seconds(120));
    // Keys past the line's end show nothing: the program is done when it stops using the CPU.
    for (int i = 0; i < 300; ++i) {
        const std::int64_t cpu = processCpuNs(t.pid);
        t.settle(200);
        if (processCpuNs(t.pid) - cpu < 1000000) break;
    }
    return statusKb(t.pid, "VmHWM");
}

std::string mib(long kb) {
    return fixed(static_cast<double>(kb) / 1024.0, 1) + " MiB";
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string soundHome = homeWithFileSound();
    const PtyOptions answered = benchOptions(true);
    PtyOptions held = answered;
    held.holdAnswers = true;
    PtyOptions sound = held;
    sound.environment["HOME"] = soundHome;
    std::vector<Case> cases = {{"yagi", held, 0, {}},
                               {"ncurses", peerOptions(true), 0, {}},
                               {"yagi, ALSA file plugin", sound, 0, {}},
                               {"yagi, answers, cursor shape", answered, 0, {}}};
    for (Case& c : cases) c.bytes = entryLength(c.options);

    std::printf(
        "Start to the first complete entry screen, microseconds, %d runs each, alternating\n",
        runs);
    std::puts("(one processor: the program pinned to the first, the bench on the last)");
    const std::vector<int> widths = {34, 6, 8, 8, 8, 8};
    std::puts(tableRow({"case", "bytes", "p50", "p99", "max", "x ncurses"}, widths).c_str());
    int missed = 0;
    for (const int cpu : {0, -1}) {
        std::vector<Case> run = cases;
        for (int i = 0; i < runs; ++i) {
            for (std::size_t k = 0; k < run.size(); ++k) {
                Case& c = run[(k + static_cast<std::size_t>(i)) % run.size()];
                c.us.push_back(timeToEntry(c.options, c.bytes, cpu));
            }
        }
        pinBench(-1);
        const std::string where = cpu < 0 ? "all processors" : "one processor";
        const Summary peer = summarise(run[1].us);
        for (const Case& c : run) {
            const Summary s = summarise(c.us);
            std::puts(tableRow({c.name + ", " + where, std::to_string(c.bytes), fixed(s.median, 0),
                                fixed(s.p99, 0), fixed(s.max, 0), fixed(s.median / peer.median, 2)},
                               widths)
                          .c_str());
        }
        const Summary y = summarise(run[0].us);
        const double r = y.median / peer.median;
        const Summary shape = summarise(run[3].us);
        const std::string now = ratio(r) + " ncurses (p50 " + fixed(y.median / 1000, 2) + " / " +
                                fixed(peer.median / 1000, 2) + " ms, p99 " +
                                fixed(y.p99 / 1000, 2) + " / " + fixed(peer.p99 / 1000, 2) +
                                " ms; with the answers, to the cursor shape " +
                                ratio(shape.median / peer.median) + ")";
        if (cpu < 0) {
            // Only the start on one processor has a goal: on many the two differ less.
            shownFigure("start to complete first screen, " + where, now);
        } else {
            const bool met = y.min > 0 && r <= 0.8;
            missed += met ? 0 : 1;
            figure("start to complete first screen, " + where + " (taskset -c 0)", now,
                   "≤ 0.8× ncurses", met);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(soundHome, ec);

    std::puts("\nPeak resident memory (VmHWM), KiB (goal: under 4096 for yagi)");
    const std::vector<int> w2 = {40, 8, 8, 10};
    std::puts(tableRow({"when", "yagi", "ncurses", "x ncurses"}, w2).c_str());
    const long roadY = peakAlongRoad(answered), roadP = peakAlongRoad(cases[1].options);
    const long pasteY = peakAfterPaste(answered), pasteP = peakAfterPaste(cases[1].options);
    for (const auto& [name, y, p] : {std::tuple{"after every screen of the road", roadY, roadP},
                                     std::tuple{"after a paste of 10 MB", pasteY, pasteP}}) {
        std::puts(tableRow({name, std::to_string(y), std::to_string(p),
                            fixed(static_cast<double>(y) / static_cast<double>(p), 2)},
                           w2)
                      .c_str());
    }
    const bool memoryMet = roadY > 0 && roadY < 4096 && pasteY > 0 && pasteY < 4096;
    missed += memoryMet ? 0 : 1;
    figure("peak resident memory after every screen / after a 10 MB paste",
           mib(roadY) + " / " + mib(pasteY) + " (" +
               fixed(static_cast<double>(roadY) / static_cast<double>(roadP), 2) + "× / " +
               fixed(static_cast<double>(pasteY) / static_cast<double>(pasteP), 2) + "× ncurses)",
           "< 4 MiB both", memoryMet);
    return missed == 0 ? 0 : 1;
}
