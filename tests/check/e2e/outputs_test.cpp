// What yagi-check writes and where: the deck alone without the solver, the output paths checked
// before the solver runs, a write refused by the file size limit, values from outside shown with
// their control characters escaped, and plain numbers in the report whatever their size.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "check_process.h"

namespace yagi {

namespace {

// A solver that leaves a mark when it is run and then fails.
constexpr const char* kMarkingSolver =
    "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\necho 'no output' >&2\nexit 1\n";

TEST(Outputs, TheDeckAloneIsWrittenWithoutTheSolver) {
    ScratchFolder folder;
    const std::string deck = folder.path + "/antenna.nec";
    const ProcessResult run = runCheck({"145", "5", "--deck", deck}, {"PATH=/nonexistent"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readText(deck).rfind("CM yagi design: 145 MHz, 5 elements", 0), 0u);
    // Another output asked for beside it: the deck, and then the solver.
    const std::string svg = folder.path + "/p.svg";
    const ProcessResult more =
        runCheck({"145", "5", "--deck", deck, "--plot", svg, "--points", "3"});
    EXPECT_EQ(more.status, 0) << more.err;
    EXPECT_TRUE(fileExists(svg));
    EXPECT_NE(more.out.find("forward gain"), std::string::npos);
}

// The ground and the wires' metal go into the deck itself: with them the deck is still written
// alone. Every option that adds to a report (or, for --match, designs the deck) needs the solver.
TEST(Outputs, WhatTheDeckHoldsIsWrittenAloneAndTheReportsNeedTheSolver) {
    ScratchFolder folder;
    const std::string deck = folder.path + "/antenna.nec";
    const ProcessResult alone =
        runCheck({"145", "5", "--deck", deck, "--height", "10", "--material", "copper"},
                 {"PATH=/nonexistent"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, "");
    const std::string text = readText(deck);
    EXPECT_NE(text.find("\nGN "), std::string::npos) << text;
    EXPECT_NE(text.find("\nLD 5 "), std::string::npos) << text;
    const std::vector<std::string> needSolver[] = {
        {"--sheet", folder.path + "/s.html"},
        {"--match", "gamma"},
        {"--stack", "2"},
        {"--boom", "20"},
    };
    for (const auto& extra : needSolver) {
        std::vector<std::string> args = {"145", "5", "--deck", folder.path + "/other.nec"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProcessResult run = runCheck(args, {"PATH=/nonexistent"});
        EXPECT_EQ(run.status, 3) << extra[0] << ": " << run.err;
        EXPECT_NE(run.err.find("not installed"), std::string::npos) << extra[0] << run.err;
    }
}

TEST(Outputs, PathsAreCheckedBeforeTheSolverRuns) {
    ScratchFolder folder;
    const std::string path = fakeSolverPath(folder.path, kMarkingSolver);
    const std::string deck = folder.path + "/d.nec";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"plot in a missing folder", {"--plot", folder.path + "/none/p.svg"}, 1},
        {"deck in a missing folder", {"--deck", folder.path + "/none/d.nec", "--json"}, 1},
        {"plot that is a folder", {"--plot", folder.path}, 1},
        {"the same file by two names", {"--deck", deck, "--plot", folder.path + "/./d.nec"}, 2},
        {"sheet in a missing folder", {"--sheet", folder.path + "/none/s.html"}, 1},
        {"sheet that is a folder", {"--sheet", folder.path}, 1},
        {"sheet and deck by two names", {"--deck", deck, "--sheet", folder.path + "/./d.nec"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"145", "5", "--points", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult run = runCheck(args, {path});
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << run.err;
        EXPECT_FALSE(fileExists(folder.path + "/ran")) << c.name << ": the solver ran";
        EXPECT_FALSE(fileExists(deck)) << c.name;
    }
}

// What yagi-check inherits from whoever starts it for the file size limit's signal.
enum class Inherited { DefaultAction, Blocked, Ignored };

// The child's set-up before yagi-check starts, as a shell's ulimit -f and trap would leave it:
// set in the child itself, so that nothing but yagi-check runs under the limit.
std::function<void()> fileSizeLimit(rlim_t bytes, Inherited inherited) {
    return [bytes, inherited] {
        std::signal(SIGXFSZ, inherited == Inherited::Ignored ? SIG_IGN : SIG_DFL);
        sigset_t fileSize;
        sigemptyset(&fileSize);
        sigaddset(&fileSize, SIGXFSZ);
        sigprocmask(inherited == Inherited::Blocked ? SIG_BLOCK : SIG_UNBLOCK, &fileSize, nullptr);
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    };
}

// A write beyond the limit, by yagi-check (the deck into its folder) or by the solver (its
// output, some hundred kilobytes beside a deck of a few hundred bytes), is a write error with
// status 1 and one line, whatever the signal's action and mask yagi-check was given, and the
// solver's folder goes with it.
TEST(Outputs, AFileSizeLimitIsAWriteErrorAndLeavesNoFolder) {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's runtime writes a file of its own into the temporary folder before
    // main, which the limit forbids; the plain and the address sanitizer builds run this test.
    GTEST_SKIP() << "the thread sanitizer writes a file before main";
#endif
    const struct {
        rlim_t bytes;
        const char* message;
    } limits[] = {
        {0, "cannot write the deck into the temporary folder "},
        {4096, "the solver cannot write its output: the file size limit is reached"},
    };
    const struct {
        const char* name;
        Inherited inherited;
    } starts[] = {
        {"the default action", Inherited::DefaultAction},
        {"blocked", Inherited::Blocked},
        {"ignored", Inherited::Ignored},
    };
    for (const auto& limit : limits) {
        for (const auto& start : starts) {
            SCOPED_TRACE(std::to_string(limit.bytes) + " bytes, the signal " + start.name);
            ScratchFolder temporary;
            const ProcessResult run = runProgram(YAGI_CHECK_BINARY, {"145", "3", "--points", "3"},
                                                 {"TMPDIR=" + temporary.path}, "",
                                                 fileSizeLimit(limit.bytes, start.inherited));
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(limit.message), std::string::npos) << run.err;
            EXPECT_TRUE(std::filesystem::is_empty(temporary.path));
        }
    }
}

// Values from outside repeated in a message reach the terminal with their control characters
// escaped, as yagi shows its arguments.
TEST(Outputs, ControlCharactersInMessagesAreEscaped) {
    ScratchFolder folder;
    const std::string title = "\x1b]0;PWN\x07";
    const std::string shown = "\\e]0;PWN\\x07";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
    } cases[] = {
        {"unknown option", {"145", "5", "--" + title}, {}},
        {"option value", {"145", "5", "--diameter", title}, {}},
        {"frequency", {title + "145", "5"}, {}},
        {"element count", {"145", title + "5"}, {}},
        {"solver's last line",
         {"145", "5", "--points", "3"},
         {fakeSolverPath(folder.path,
                         "#!/bin/sh\nprintf 'failed \\033]0;PWN\\007\\n' >&2\n"
                         "exit 1\n")}},
    };
    for (const auto& c : cases) {
        const ProcessResult run = runCheck(c.args, c.environment);
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(run.err.find('\x07'), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(shown), std::string::npos) << c.name << ": " << run.err;
    }
}

// A design whose gamma rod spacing overflows the A screen's digit pattern: the report prints
// the plain number, never the screens' overflow marker.
TEST(Outputs, TheReportPrintsPlainNumbers) {
    const ProcessResult run = runCheck({"0.01", "3", "--points", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("gamma rod spacing 450000.00 mm"), std::string::npos) << run.out;
    EXPECT_FALSE(std::regex_search(run.out, std::regex("%[0-9]"))) << run.out;
}

}  // namespace

}  // namespace yagi
