// Redraws and typing: the CPU time of one redraw of the result screen (escape from the gamma
// match back to the result screen, the drawing thread alone, from the key until the screen has
// been read), and the system calls of all threads per key typed into the input line (counted by
// strace), for yagi and for ncurses showing the same screens, in turn.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/road.h"

namespace yagi {

namespace {

constexpr const char* kGammaText = " >>  Zurück zur Berechnung mit ESC ";

// The CPU time of the process's first thread, the one that draws, in nanoseconds.
std::int64_t mainThreadCpuNs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                     "/schedstat");
    std::int64_t ns = 0;
    in >> ns;
    return ns;
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Redraws {
    std::vector<double> us;
    std::size_t bytes = 0;
};

// Escape from the gamma match to the result screen, rounds times for each program in turn.
bool redraws(PtySession& yagi, PtySession& peer, int rounds, Redraws& y, Redraws& p) {
    for (PtySession* t : {&yagi, &peer}) {
        if (!waitForEntryPrompt(*t)) return false;
        t->send("145\r5\r");
        if (!waitForResultScreen(*t)) return false;
    }
    std::size_t gammaBytes[2] = {0, 0};
    Redraws* out[2] = {&y, &p};
    PtySession* ts[2] = {&yagi, &peer};
    for (int k = 0; k < 2; ++k) {
        const std::size_t before = ts[k]->raw.size();
        ts[k]->send("a");
        if (!waitForShown(*ts[k], 22, 20, kGammaText, 200)) return false;
        gammaBytes[k] = ts[k]->raw.size() - before;
        const std::size_t mark = ts[k]->raw.size();
        ts[k]->send("\x1b");
        if (!waitForResultScreen(*ts[k])) return false;
        out[k]->bytes = ts[k]->raw.size() - mark;
    }
    for (int i = 0; i < rounds; ++i) {
        for (int k = 0; k < 2; ++k) {
            PtySession& t = *ts[k];
            pause(200);  // the greeting tones have sounded
            if (timedExchange(t, "a", gammaBytes[k]) < 0) return false;
            pause(50);
            const std::int64_t cpu0 = mainThreadCpuNs(t.pid);
            if (timedExchange(t, "\x1b", out[k]->bytes) < 0) return false;
            pause(2);  // the thread has gone back to waiting
            out[k]->us.push_back(static_cast<double>(mainThreadCpuNs(t.pid) - cpu0) / 1000.0);
        }
    }
    return true;
}

// The CPU time of a whole run, every thread, from the program's own resource use at its end
// (what getrusage(RUSAGE_SELF) gives it): the start, 145 Enter 5 Enter, `cycles` times A and
// Escape (the gamma match and the result screen drawn anew, with its chirp), and Escape, which
// ends it. Each screen is waited for, and the result screen's chirp is let sound (200 ms), as
// the redraw timing above does. Also the CPU time of the threads other than the drawing one
// until the last Escape, from the scheduler's accounting. whole is -1 when a screen did not show.
struct RunCpu {
    double wholeUs = -1, otherThreadsUs = 0;
};

RunCpu runCpuUs(const PtyOptions& options, int cycles) {
    RunCpu out;
    PtySession t(options);
    if (!waitForEntryPrompt(t)) return out;
    t.send("145\r5\r");
    if (!waitForResultScreen(t)) return out;
    for (int i = 0; i < cycles; ++i) {
        pause(200);
        t.send("a");
        if (!waitForShown(t, 22, 20, kGammaText, 20)) return out;
        t.send("\x1b");
        if (!t.waitUntil([&] { return t.rowText(22, 2, 21) == "    Neuberechnung N "; })) {
            return out;
        }
        t.settle(20);
    }
    pause(200);
    out.otherThreadsUs = static_cast<double>(processCpuNs(t.pid) - mainThreadCpuNs(t.pid)) / 1000.0;
    t.send("\x1b");
    if (!t.waitForExit()) return out;
    const auto us = [](const timeval& v) {
        return static_cast<double>(v.tv_sec) * 1e6 + static_cast<double>(v.tv_usec);
    };
    out.wholeUs = us(t.usage.ru_utime) + us(t.usage.ru_stime);
    return out;
}

struct WholeProcess {
    std::vector<double> yagi, peer;  // us per redraw, one per repetition
    std::vector<double> yagiOthers;  // of it, yagi's threads other than the drawing one
};

// Per redraw, all threads: a run with the cycles less the same run without them, over the
// redraws (two per cycle); yagi and ncurses in turn, in the same run of the bench.
bool wholeProcess(ColourSetUp colours, int cycles, int repetitions, WholeProcess& out) {
    for (int r = 0; r < repetitions; ++r) {
        for (const bool yagiTurn : {true, false}) {
            const PtyOptions o = yagiTurn ? benchOptions(colours) : peerOptions(colours);
            const RunCpu with = runCpuUs(o, cycles);
            const RunCpu without = runCpuUs(o, 0);
            if (with.wholeUs < 0 || without.wholeUs < 0) return false;
            const double redraws = 2.0 * cycles;
            (yagiTurn ? out.yagi : out.peer).push_back((with.wholeUs - without.wholeUs) / redraws);
            if (yagiTurn) {
                out.yagiOthers.push_back((with.otherThreadsUs - without.otherThreadsUs) / redraws);
            }
        }
    }
    return true;
}

// Runs the binary under strace, its calls written to a file of the bench's own.
struct Traced {
    std::string dir, script, log;
};

Traced traceScript(const std::string& binary) {
    char dir[] = "/tmp/yagi-bench-trace-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::exit(2);
    Traced t{dir, std::string(dir) + "/run", std::string(dir) + "/calls"};
    std::ofstream(t.script) << "#!/bin/sh\nexec strace -f -qq -o '" << t.log << "' -- '" << binary
                            << "'\n";
    std::filesystem::permissions(t.script, std::filesystem::perms::owner_all);
    return t;
}

// The system calls in the log so far: every line is one, but a call interrupted by another
// thread's is written twice (unfinished, then resumed) and counted once.
long callsLogged(const std::string& log) {
    std::ifstream in(log);
    long n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("resumed>") != std::string::npos) continue;
        if (line.find(" +++ ") != std::string::npos || line.find(" --- ") != std::string::npos)
            continue;
        ++n;
    }
    return n;
}

// System calls per key typed (a character and Backspace in turn), -1 when it could not count.
double callsPerKey(const PtyOptions& plain, int keys) {
    const Traced tr = traceScript(plain.binary);
    PtyOptions o = plain;
    o.binary = tr.script;
    double perKey = -1;
    {
        PtySession t(o);
        if (waitForEntryPrompt(t)) {
            t.settle(300);
            const long before = callsLogged(tr.log);
            for (int i = 0; i < keys; ++i) {
                t.send(i % 2 == 0 ? "1" : "\x7f");
                waitForShown(t, 5, 46, i % 2 == 0 ? "1" : " ", 30);
            }
            t.settle(300);
            const long after = callsLogged(tr.log);
            if (before > 0) perKey = static_cast<double>(after - before) / keys;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(tr.dir, ec);
    return perKey;
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    int missed = 0;
    std::printf(
        "CPU time of one redraw of the result screen (gamma match -> result), us, %d runs each,\n"
        "the drawing thread alone (goal: at most 0.5 x ncurses)\n",
        rounds);
    const std::vector<int> widths = {26, 7, 8, 8, 8, 10};
    std::puts(tableRow({"", "bytes", "p50", "p99", "min", "x ncurses"}, widths).c_str());
    std::string now;
    bool met = true;
    // The set-ups of road_bytes, ncurses at its best in each: 24-bit colour and 256 colours with
    // the PC palette loaded into colours 16-31, 16 colours on a terminal of 16.
    const std::pair<ColourSetUp, const char*> setUps[] = {
        {ColourSetUp::TrueColour, ", 24-bit"},
        {ColourSetUp::Colours256, ", 256 colours"},
        {ColourSetUp::Colours16, ", 16 colours"}};
    for (const auto& [colours, mode] : setUps) {
        PtySession yagi(benchOptions(colours));
        PtySession peer(peerOptions(colours));
        Redraws y, p;
        if (!redraws(yagi, peer, rounds, y, p)) {
            std::fprintf(stderr, "a screen did not show\n");
            return 2;
        }
        const Summary sy = summarise(y.us), sp = summarise(p.us);
        const double r = sy.median / sp.median;
        std::puts(tableRow({std::string("yagi") + mode, std::to_string(y.bytes),
                            fixed(sy.median, 1), fixed(sy.p99, 1), fixed(sy.min, 1), fixed(r, 2)},
                           widths)
                      .c_str());
        std::puts(tableRow({std::string("ncurses") + mode, std::to_string(p.bytes),
                            fixed(sp.median, 1), fixed(sp.p99, 1), fixed(sp.min, 1), ""},
                           widths)
                      .c_str());
        met = met && sp.median > 0 && r <= 0.5;
        now += (now.empty() ? "" : "; ") + ratio(r) + " ncurses (p50 " + fixed(sy.median, 0) +
               " / " + fixed(sp.median, 0) + " us" + mode + ")";
    }
    missed += met ? 0 : 1;
    figure("CPU per redraw of the result screen", now, "≤ 0.5×", met);

    // The whole process: every thread (yagi's tone thread and the kernel's work for it
    // included), from the programs' own resource use.
    const int cycles = 20, repetitions = 5;
    std::printf(
        "\nCPU time per redraw, whole process (every thread), us: a run of %d times A and Escape\n"
        "less the same run without them, over the %d redraws; %d repetitions each, in turn\n"
        "(goal: at most 0.45 x ncurses)\n",
        cycles, 2 * cycles, repetitions);
    const std::vector<int> wide = {26, 9, 9, 9, 10};
    std::puts(tableRow({"", "median", "min", "max", "x ncurses"}, wide).c_str());
    WholeProcess whole;
    if (!wholeProcess(ColourSetUp::TrueColour, cycles, repetitions, whole)) {
        std::fprintf(stderr, "a screen did not show\n");
        return 2;
    }
    const Summary wy = summarise(whole.yagi), wp = summarise(whole.peer);
    const double wr = wy.median / wp.median;
    std::puts(tableRow({"yagi, 24-bit", fixed(wy.median, 1), fixed(wy.min, 1), fixed(wy.max, 1),
                        fixed(wr, 2)},
                       wide)
                  .c_str());
    std::puts(
        tableRow({"ncurses, 24-bit", fixed(wp.median, 1), fixed(wp.min, 1), fixed(wp.max, 1), ""},
                 wide)
            .c_str());
    std::printf("of yagi's, the threads beside the drawing one (the tone clock): median %.1f us\n",
                summarise(whole.yagiOthers).median);
    const bool wholeMet = wp.median > 0 && wr <= 0.45;
    missed += wholeMet ? 0 : 1;
    figure("CPU per redraw, whole process, 24-bit",
           ratio(wr) + " ncurses (median " + fixed(wy.median, 0) + " / " + fixed(wp.median, 0) +
               " us)",
           "≤ 0.45×", wholeMet);

    const int keys = 40;
    const double callsY = callsPerKey(benchOptions(true), keys);
    const double callsP = callsPerKey(peerOptions(true), keys);
    std::printf(
        "\nSystem calls per key typed into the input line, all threads, %d keys (a "
        "character\nand Backspace in turn; goal: at most 3)\n",
        keys);
    std::printf("yagi %.2f, ncurses %.2f\n", callsY, callsP);
    const bool callsMet = callsY >= 0 && callsY <= 3;
    missed += callsMet ? 0 : 1;
    figure("syscalls per typed key",
           fixed(callsY, 1) + " (ncurses " + fixed(callsP, 1) + ", " + ratio(callsY / callsP) + ")",
           "≤ 3", callsMet);
    return missed == 0 ? 0 : 1;
}
