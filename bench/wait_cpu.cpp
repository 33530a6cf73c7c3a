// Waiting: the CPU time the program uses while readLine waits for a key on the entry screen and
// while the result screen's menu polls, over a fixed time with nothing typed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/road.h"

namespace yagi {

namespace {

struct Use {
    double ns = 0;
    long ticks = 0;
};

// CPU used over the given seconds, all threads of the program together.
Use idleUse(PtySession& t, int seconds) {
    const std::int64_t cpu0 = processCpuNs(t.pid);
    const long ticks0 = processCpuTicks(t.pid);
    const std::int64_t wall0 = nowNs();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = static_cast<double>(nowNs() - wall0);
    Use u;
    // Scaled to exactly the seconds asked for.
    u.ns = static_cast<double>(processCpuNs(t.pid) - cpu0) * (seconds * 1e9 / wall);
    u.ticks = processCpuTicks(t.pid) - ticks0;
    return u;
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    PtySession t(benchOptions(true));
    if (!waitForEntryPrompt(t)) return 2;
    t.settle(300);
    const Use line = idleUse(t, seconds);
    t.send("432\r10\r");
    if (!waitForResultScreen(t)) return 2;
    t.settle(500);  // the greeting tones have sounded
    const Use menu = idleUse(t, seconds);

    std::printf("CPU time while waiting for a key, over %d s (goal: under 0.1%% of one core)\n",
                seconds);
    const std::vector<int> widths = {28, 12, 12, 10, 6};
    std::puts(tableRow({"waiting in", "cpu (us)", "stat ticks", "% core", "goal"}, widths).c_str());
    int missed = 0;
    std::string now;
    for (const auto& [name, u] :
         {std::pair{"readLine (entry screen)", line}, std::pair{"menu (result screen)", menu}}) {
        const double percent = 100.0 * u.ns / (seconds * 1e9);
        const bool ok = percent < 0.1;
        missed += ok ? 0 : 1;
        now += (now.empty() ? "" : " / ") + fixed(percent, 4) + " %";
        std::puts(tableRow({name, fixed(u.ns / 1000.0, 0), std::to_string(u.ticks),
                            fixed(percent, 4), ok ? "met" : "MISSED"},
                           widths)
                      .c_str());
    }
    figure("CPU while waiting for a key, input line / menu", now + " of a core", "< 0.1 %",
           missed == 0);
    // The counters do count: what the program has used since its start, drawing included.
    std::printf("(CPU since the program's start: %s us)\n",
                fixed(static_cast<double>(processCpuNs(t.pid)) / 1000.0, 0).c_str());
    return missed == 0 ? 0 : 1;
}
