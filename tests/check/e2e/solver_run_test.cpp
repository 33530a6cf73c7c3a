// The solver's child process: the time limit, and the private folder gone in every case.

#include "check/solver_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "check_process.h"

namespace yagi {

namespace {

TEST(SolverRun, ASolverBeyondTheTimeLimitIsStoppedAndTheFolderRemoved) {
    ScratchFolder folder;
    const std::string fake = folder.path + "/slow-solver";
    { std::ofstream(fake) << "#!/bin/sh\nexec sleep 30\n"; }
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    ScratchFolder temporary;
    setenv("TMPDIR", temporary.path.c_str(), 1);
    SolverOptions options;
    options.program = fake;
    options.timeLimitSeconds = 0.3;
    const auto start = std::chrono::steady_clock::now();
    const SolverRun run = runSolver("CM t\nCE\nEN\n", options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsetenv("TMPDIR");
    EXPECT_EQ(run.status, SolverStatus::Failed);
    EXPECT_EQ(run.message, "the solver did not finish within 0.3 s");
    EXPECT_LT(seconds, 20);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path));
}

TEST(SolverRun, ANameWithoutASolverIsMissing) {
    SolverOptions options;
    options.program = "/nonexistent/nec2c";
    EXPECT_EQ(runSolver("EN\n", options).status, SolverStatus::Missing);
    EXPECT_EQ(findProgram("/nonexistent/nec2c"), "");
    EXPECT_NE(findProgram("sh"), "");
}

}  // namespace

}  // namespace yagi
