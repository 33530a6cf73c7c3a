#include "check/side_by_side.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace yagi {

int solverSlots() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(1, CPU_COUNT(&cores));
}

void runSideBySide(const std::vector<std::function<void()>>& tasks, int slots) {
    // Each worker takes the next task not yet taken until none is left.
    std::atomic<std::size_t> next{0};
    const auto work = [&tasks, &next] {
        for (std::size_t i = next.fetch_add(1); i < tasks.size(); i = next.fetch_add(1)) tasks[i]();
    };
    const std::size_t workers =
        std::min(tasks.size(), static_cast<std::size_t>(std::max(1, slots)));
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < workers; ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: fewer at once
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace yagi
