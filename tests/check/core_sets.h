// The cores this process may use, and one of them, for tests that keep a process to one core.
#pragma once

#include <sched.h>

namespace yagi {

inline cpu_set_t allowedCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof cores, &cores);
    return cores;
}

// The first of the given cores alone.
inline cpu_set_t firstCoreOf(const cpu_set_t& cores) {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &cores)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    return one;
}

}  // namespace yagi
