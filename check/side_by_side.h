#pragma once

#include <functional>
#include <vector>

namespace yagi {

// Solver runs that do not depend on each other's results run side by side where the machine
// has the cores: each task is one or more runs in a row (a run whose deck needs an earlier
// run's figures stays in that run's task), and each task writes only its own results, so the
// figures are the same however the tasks are placed.

// The cores this process may run on (its CPU affinity), at least 1.
int solverSlots();

// Runs every task, at most slots of them at once, the calling thread one of them; with one
// slot (or where no thread can be had) one after another in their order. Returns once all
// have ended.
void runSideBySide(const std::vector<std::function<void()>>& tasks, int slots = solverSlots());

}  // namespace yagi
