// yagi-check's solver runs placed side by side where there are the cores: the runs that need
// none of each other's figures go on at once, and the report is the same as on one core.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/solver_run.h"
#include "check_process.h"
#include "tests/check/core_sets.h"

namespace yagi {

namespace {

// yagi-check run with this process (and so the check) kept to one of its cores.
ProcessResult runOnOneCore(const std::vector<std::string>& args) {
    const cpu_set_t cores = allowedCores();
    const cpu_set_t one = firstCoreOf(cores);
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const ProcessResult run = runCheck(args);
    sched_setaffinity(0, sizeof cores, &cores);
    return run;
}

// The checks with the most runs that can go side by side: the sweep and the best gain search;
// over ground also the elevation and azimuth runs; the stacks; the text report and the JSON.
const std::vector<std::vector<std::string>> kChecks = {
    {"432", "10", "--diameter", "4", "--points", "5", "--json"},
    {"145", "5", "--points", "5"},
    {"14.2", "3", "--diameter", "25", "--height", "12", "--points", "5", "--json"},
    {"145", "5", "--points", "3", "--stack", "4", "--json"},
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

// A stand-in solver: a run whose deck meets the condition marks its beginning and goes on
// only once `together` such runs have begun (a run that waits more than 30 s, a guard against
// hanging, goes on unmarked), then runs the real solver.
std::string gatheringSolver(const std::string& marks, const std::string& condition, int together,
                            const std::string& real) {
    const std::string count = "$(ls \"$m\" | grep -c '^began')";
    return "#!/bin/sh\nm='" + marks + "'\nmkdir -p \"$m\"\n" + "if " + condition +
           "; then\n  touch \"$m/began.$$\"\n  i=0\n  while [ " + count + " -lt " +
           std::to_string(together) + " ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n" +
           "  [ " + count + " -ge " + std::to_string(together) +
           " ] && touch \"$m/beside.$$\"\nfi\nexec '" + real + "' \"$@\"\n";
}

// The runs that need none of each other's figures begin together when there are the cores: in
// free space the sweep and the best gain search's first pass; over ground also the elevation
// run; the stacks of --stack. Every figure is still the real solver's.
TEST(SolverPlacement, RunsThatNeedNoneOfEachOthersFiguresGoOnAtOnce) {
    const cpu_set_t cores = allowedCores();
    if (CPU_COUNT(&cores) < 2) GTEST_SKIP() << "one core: the runs go one after another";
    const std::string real = findProgram("nec2c");
    ASSERT_NE(real, "");
    const struct {
        std::vector<std::string> args;
        std::string condition;  // the runs that go on at once
        int runs;               // how many of them
    } cases[] = {
        {{"145", "5", "--points", "5", "--json"}, "grep -Eq '^FR 0 (5|51) ' deck.nec", 2},
        {{"14.2", "3", "--diameter", "25", "--height", "12", "--points", "5", "--json"},
         "grep -Eq '^FR 0 (5|51) ' deck.nec",
         3},
        {{"145", "5", "--points", "5", "--stack", "2", "--json"},
         "[ $(grep -c '^GW' deck.nec) -gt 5 ]",
         2},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const std::string marks = folder.path + "/marks";
        const int together = std::min(c.runs, CPU_COUNT(&cores));
        const std::string path =
            fakeSolverPath(folder.path, gatheringSolver(marks, c.condition, together, real));
        const ProcessResult run = runCheck(c.args, {path});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto count = [&marks](const std::string& name) {
            return runProgram("sh", {"-c", "ls '" + marks + "' | grep -c '^" + name + "'"}).out;
        };
        const std::string runs = std::to_string(c.runs) + "\n";
        EXPECT_EQ(count("began"), runs) << c.args[0] << " " << c.condition;
        EXPECT_EQ(count("beside"), runs) << c.args[0] << " " << c.condition;
        // The same figures as the real solver's alone.
        EXPECT_EQ(run.out, runCheck(c.args).out) << c.args[0];
    }
}

}  // namespace

}  // namespace yagi
