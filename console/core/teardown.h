#pragma once

#include <functional>
#include <vector>

namespace yagi {

// The steps that give back what the program has taken, each added when its resource is taken.
// They run latest first, once: every way out of the program runs them.
struct Teardown {
    std::vector<std::function<void()>> steps;
};

void addStep(Teardown& teardown, std::function<void()> step);
// Runs the steps, the latest added first, and forgets them (a step that ends the program
// early leaves the rest to the next run).
void runSteps(Teardown& teardown);

}  // namespace yagi
