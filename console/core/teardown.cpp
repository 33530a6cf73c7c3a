#include "console/core/teardown.h"

#include <utility>

namespace yagi {

void addStep(Teardown& teardown, std::function<void()> step) {
    teardown.steps.push_back(std::move(step));
}

void runSteps(Teardown& teardown) {
    while (!teardown.steps.empty()) {
        const std::function<void()> step = std::move(teardown.steps.back());
        teardown.steps.pop_back();
        step();
    }
}

}  // namespace yagi
