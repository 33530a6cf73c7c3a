// On a terminal the report adds the text chart of the sweep, and a long sweep shows a progress
// line on standard error that is cleared before the report.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace yagi {

namespace {

// Runs yagi-check with its standard output and error on one pseudo-terminal; what it wrote.
std::string onTerminal(const std::vector<std::string>& args, int& status) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(YAGI_CHECK_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(YAGI_CHECK_BINARY, argv.data());
        _exit(127);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd wait{master, POLLIN, 0};
        if (poll(&wait, 1, 20000) <= 0) break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the child has ended and closed the terminal
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);
    waitpid(child, &status, 0);
    return text;
}

TEST(YagiCheckOnTerminal, ChartAndProgressLine) {
    int status = -1;
    // About a second of solving: long enough for the progress line.
    const std::string text = onTerminal({"432", "10", "--diameter", "4", "--points", "61"}, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    const std::size_t progress = text.find("nec2c: frequency ");
    const std::size_t report = text.find("yagi-check: 432 MHz, 10 elements");
    ASSERT_NE(progress, std::string::npos) << text;
    ASSERT_NE(report, std::string::npos);
    EXPECT_LT(progress, report);
    EXPECT_NE(text.find(" of 61, "), std::string::npos);
    // The line is taken away before the report starts.
    EXPECT_EQ(text.substr(report - 4, 4), "\r\033[K");
    EXPECT_NE(text.find("forward gain over the sweep (dBi)"), std::string::npos);
    EXPECT_NE(text.find("|"), std::string::npos);
}

TEST(YagiCheckOnTerminal, QuickSweepShowsNoProgressLine) {
    int status = -1;
    const std::string text = onTerminal({"145", "3", "--points", "3"}, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text.find("nec2c: frequency"), std::string::npos);
    EXPECT_NE(text.find("forward gain over the sweep (dBi)"), std::string::npos);
}

}  // namespace

}  // namespace yagi
