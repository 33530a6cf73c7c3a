// The cost of yagi-check beyond the solver: the whole check of a 10-element design with the
// default sweep, against the bare nec2c run on the same deck, alternately, several times each.
// Prints the medians and the overhead; fails when the overhead exceeds 10 % of the solver's time.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/solver_run.h"

namespace yagi {

namespace {

constexpr int kRounds = 7;
constexpr double kGoalPercent = 10;

// Wall time of one run of a program with its output sent to /dev/null.
double timedRun(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "check_overhead: %s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main() {
    CheckRequest request;
    request.frequencyMhz = 432.0f;
    request.directorCount = 8;
    request.diameterMm = 4;
    const PreparedCheck prepared = prepareCheck(request);
    if (!prepared.error.empty()) {
        std::fprintf(stderr, "check_overhead: %s\n", prepared.error.c_str());
        return 1;
    }
    const std::string solver = findProgram("nec2c");
    if (solver.empty()) {
        std::fputs("check_overhead: nec2c is not installed\n", stderr);
        return 1;
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("check_overhead." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string deck = (folder / "deck.nec").string();
    std::ofstream(deck) << prepared.deck.text;

    const std::vector<std::string> bare = {solver, "-i" + deck,
                                           "-o" + (folder / "deck.out").string()};
    const std::vector<std::string> whole = {YAGI_CHECK_BINARY, "432", "10", "--diameter", "4"};
    timedRun(bare);  // warm the page cache for both
    timedRun(whole);
    std::vector<double> bareTimes, wholeTimes;
    for (int i = 0; i < kRounds; ++i) {
        bareTimes.push_back(timedRun(bare));
        wholeTimes.push_back(timedRun(whole));
    }
    std::filesystem::remove_all(folder);

    const double b = median(bareTimes);
    const double w = median(wholeTimes);
    const double overhead = (w - b) / b * 100;
    std::printf("432 MHz, 10 elements, 4 mm: %d frequencies, %d segments, median of %d runs\n",
                prepared.sweep.points, prepared.deck.totalSegments, kRounds);
    std::printf("%-34s%10s\n", "run", "seconds");
    std::printf("%-34s%10.3f\n", "nec2c alone on the deck", b);
    std::printf("%-34s%10.3f\n", "yagi-check 432 10 --diameter 4", w);
    std::printf("ratio %.3f, overhead %.1f %% of the solver's time (goal: at most %.0f %%)\n",
                w / b, overhead, kGoalPercent);
    return overhead <= kGoalPercent ? 0 : 1;
}
