// Independent solver tasks side by side: each runs once, never more at once than the slots, and
// with one slot in their order on the calling thread.

#include "check/side_by_side.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/check/core_sets.h"

namespace yagi {

namespace {

// Counts the tasks going on at once. A task may wait until a number of them have gone on
// together; the wait's bound is a guard against hanging, long beyond any start of a thread.
class Gathering {
  public:
    void begin() {
        const std::lock_guard<std::mutex> hold(mutex_);
        most_ = std::max(most_, ++going_);
        changed_.notify_all();
    }
    void end() {
        const std::lock_guard<std::mutex> hold(mutex_);
        --going_;
    }
    bool awaitTogether(int count) {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(30), [&] { return most_ >= count; });
    }
    int most() const {
        const std::lock_guard<std::mutex> hold(mutex_);
        return most_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int going_ = 0;
    int most_ = 0;
};

TEST(SideBySide, OneSlotRunsTheTasksInTheirOrderOnTheCallingThread) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::function<void()>> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.emplace_back([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    runSideBySide(tasks, 1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    for (const std::thread::id& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(SideBySide, EveryTaskRunsOnceAndAtMostTheSlotsAtOnce) {
    const struct {
        int slots;
        int tasks;
        int together;  // the tasks that go on at once
    } cases[] = {{3, 8, 3}, {2, 5, 2}, {16, 2, 2}, {0, 3, 1}};
    for (const auto& c : cases) {
        Gathering gathering;
        std::vector<int> runs(static_cast<std::size_t>(c.tasks), 0);
        std::vector<int> gathered(static_cast<std::size_t>(c.tasks), 0);
        std::vector<std::function<void()>> tasks;
        for (int i = 0; i < c.tasks; ++i)
            tasks.emplace_back([&, i] {
                const auto at = static_cast<std::size_t>(i);
                ++runs[at];
                gathering.begin();
                // The first tasks wait for each other: they must be placed side by side.
                gathered[at] = i >= c.together || gathering.awaitTogether(c.together) ? 1 : 0;
                gathering.end();
            });
        runSideBySide(tasks, c.slots);
        for (int i = 0; i < c.tasks; ++i) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_EQ(runs[at], 1) << c.slots << " slots, task " << i;
            EXPECT_EQ(gathered[at], 1) << c.slots << " slots, task " << i;
        }
        EXPECT_EQ(gathering.most(), c.together) << c.slots << " slots";
    }
}

TEST(SideBySide, TheSlotsAreTheCoresThisProcessMayUse) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    EXPECT_EQ(solverSlots(), CPU_COUNT(&cores));
    // Kept to one core, one slot.
    const cpu_set_t one = firstCoreOf(cores);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int slots = solverSlots();
    sched_setaffinity(0, sizeof cores, &cores);
    EXPECT_EQ(slots, 1);
}

}  // namespace

}  // namespace yagi
