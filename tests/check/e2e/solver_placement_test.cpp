// yagi-check's solver runs placed side by side where there are the cores: the runs that need
// none of each other's figures go on at once, and the report is the same as on one core.

#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <vector>

#include "check/solver_run.h"
#include "check_process.h"

namespace yagi {

namespace {

cpu_set_t allowedCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof cores, &cores);
    return cores;
}

// yagi-check run with this process (and so the check) kept to one of its cores.
ProcessResult runOnOneCore(const std::vector<std::string>& args) {
    const cpu_set_t cores = allowedCores();
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &cores)) {
            CPU_SET(cpu, &one);
            break;
        }
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const ProcessResult run = runCheck(args);
    sched_setaffinity(0, sizeof cores, &cores);
    return run;
}

// The checks with the most runs that can go side by side: the sweep and the best gain search;
// over ground also the elevation and azimuth runs; the text report and the JSON.
const std::vector<std::vector<std::string>> kChecks = {
    {"432", "10", "--diameter", "4", "--points", "5", "--json"},
    {"145", "5", "--points", "5"},
    {"14.2", "3", "--diameter", "25", "--height", "12", "--points", "5", "--json"},
};

TEST(SolverPlacement, TheReportIsTheSameOnOneCoreAsOnMany) {
    const cpu_set_t cores = allowedCores();
    if (CPU_COUNT(&cores) < 2) GTEST_SKIP() << "one core: every check runs on one";
    for (const std::vector<std::string>& args : kChecks) {
        const ProcessResult many = runCheck(args);
        const ProcessResult one = runOnOneCore(args);
        ASSERT_EQ(many.status, 0) << args[0] << ": " << many.err;
        ASSERT_EQ(one.status, 0) << args[0] << ": " << one.err;
        EXPECT_EQ(many.out, one.out) << args[0];
        EXPECT_NE(many.out.find("gain"), std::string::npos) << many.out;
    }
}

// Every solver run marks its beginning, and goes on only once another run has begun beside
// it (a run that waits more than 30 s goes on alone, unmarked): with the cores for it, every
// run of the check has one beside it, the last of a task after the runs of another.
TEST(SolverPlacement, RunsThatNeedNoneOfEachOthersFiguresGoOnAtOnce) {
    const cpu_set_t cores = allowedCores();
    if (CPU_COUNT(&cores) < 2) GTEST_SKIP() << "one core: the runs go one after another";
    const std::string real = findProgram("nec2c");
    ASSERT_NE(real, "");
    const struct {
        std::vector<std::string> args;
        int runs;
    } cases[] = {
        {{"145", "5", "--points", "5", "--json"}, 3},
        {{"14.2", "3", "--diameter", "25", "--height", "12", "--points", "5", "--json"}, 5},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const std::string marks = folder.path + "/marks";
        const std::string path = fakeSolverPath(
            folder.path, "#!/bin/sh\nm='" + marks +
                             "'\nmkdir -p \"$m\"\ntouch \"$m/began.$$\"\ni=0\n"
                             "while [ $(ls \"$m\" | grep -c '^began') -lt 2 ] && [ $i -lt 600 ]; "
                             "do sleep 0.05; i=$((i+1)); done\n"
                             "[ $(ls \"$m\" | grep -c '^began') -ge 2 ] && touch \"$m/beside.$$\"\n"
                             "exec '" +
                             real + "' \"$@\"\n");
        const ProcessResult run = runCheck(c.args, {path});
        ASSERT_EQ(run.status, 0) << run.err;
        const ProcessResult began =
            runProgram("sh", {"-c", "ls '" + marks + "' | grep -c '^began'"});
        const ProcessResult beside =
            runProgram("sh", {"-c", "ls '" + marks + "' | grep -c '^beside'"});
        EXPECT_EQ(began.out, std::to_string(c.runs) + "\n") << c.args[0];
        EXPECT_EQ(beside.out, std::to_string(c.runs) + "\n") << c.args[0];
        // The same figures as the real solver's alone.
        EXPECT_EQ(run.out, runCheck(c.args).out) << c.args[0];
    }
}

}  // namespace

}  // namespace yagi
