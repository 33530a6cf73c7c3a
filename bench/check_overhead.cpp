// The cost of yagi-check beyond the solver, for the whole check of a 10-element design with the
// default sweep. yagi-check runs nec2c more than once (the sweep, then the best gain search's two
// passes), some of the runs side by side, so the yardstick is not one bare run: first one check
// runs with a stand-in nec2c on its PATH that keeps each deck it is given and when its run began
// and ended; then, alternately and several times each, the whole check, each of those decks
// solved by nec2c alone one after another, and the same runs started as the check started them
// (each after the run that ended last before it began, the others at once). Prints the medians
// and the overhead against both; the goal (at most 10 % of the solver's time) is taken against
// the runs as the check places them, which leaves only what yagi-check does itself.

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/solver_run.h"

namespace yagi {

namespace {

constexpr int kRounds = 7;
constexpr double kGoalPercent = 10;

namespace fs = std::filesystem;

// Starts a program with its output sent to /dev/null, in folder (when given), with PATH
// (when given) in its environment.
pid_t start(const std::vector<std::string>& argv, const std::string& folder = "",
            const std::string& path = "") {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        if (!path.empty()) setenv("PATH", path.c_str(), 1);
        execv(args[0], args.data());
        _exit(127);
    }
    return child;
}

void ended(pid_t child, int status, const std::string& what) {
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "check_overhead: %s failed\n", what.c_str());
        std::exit(1);
    }
}

double secondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Wall time of one run.
double timedRun(const std::vector<std::string>& argv, const std::string& folder = "",
                const std::string& path = "") {
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = start(argv, folder, path);
    int status = 0;
    waitpid(child, &status, 0);
    ended(child, status, argv[0]);
    return secondsSince(begin);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One solver run of the check: its folder (deck.nec in it), when it began and ended in the
// check, and the run it followed (-1: it began with the check).
struct CapturedRun {
    fs::path folder;
    double began = 0;
    double ended = 0;
    int after = -1;
    std::string what;  // its deck's frequencies, segments and pattern
};

// The deck's frequencies, segments and pattern, from its FR, GW and RP cards.
std::string deckSummary(const std::string& deck) {
    int frequencies = 0, segments = 0, thetas = 0, phis = 0;
    std::istringstream lines(deck);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream card(line);
        std::string name;
        int a = 0, b = 0, c = 0;
        card >> name >> a >> b >> c;
        if (name == "GW") segments += b;
        if (name == "FR") frequencies = b;
        if (name == "RP") thetas = b, phis = c;
    }
    char text[96];
    if (thetas * phis == 1)
        std::snprintf(text, sizeof text, "%d freq., %d seg., forward only", frequencies, segments);
    else
        std::snprintf(text, sizeof text, "%d freq., %d seg., %dx%d pattern", frequencies, segments,
                      thetas, phis);
    return text;
}

// Runs the check once with the stand-in nec2c: the runs it made, in the order they began.
std::vector<CapturedRun> captureRuns(const std::vector<std::string>& check,
                                     const std::string& solver, const fs::path& folder) {
    const fs::path bin = folder / "bin";
    const fs::path runs = folder / "runs";
    fs::create_directories(bin);
    fs::create_directories(runs);
    {
        std::ofstream script(bin / "nec2c");
        script << "#!/bin/sh\n"
               << "d=$(mktemp -d '" << runs.string() << "/run.XXXXXX') || exit 1\n"
               << "cp deck.nec \"$d/deck.nec\" || exit 1\n"
               << "date +%s.%N > \"$d/began\"\n"
               << "'" << solver << "' \"$@\"\n"
               << "s=$?\n"
               << "date +%s.%N > \"$d/ended\"\n"
               << "exit $s\n";
    }
    fs::permissions(bin / "nec2c", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    timedRun(check, "", bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));

    std::vector<CapturedRun> captured;
    for (const fs::directory_entry& entry : fs::directory_iterator(runs)) {
        CapturedRun run;
        run.folder = entry.path();
        run.began = std::strtod(readText(run.folder / "began").c_str(), nullptr);
        run.ended = std::strtod(readText(run.folder / "ended").c_str(), nullptr);
        run.what = deckSummary(readText(run.folder / "deck.nec"));
        captured.push_back(run);
    }
    std::sort(captured.begin(), captured.end(),
              [](const CapturedRun& a, const CapturedRun& b) { return a.began < b.began; });
    // Each run follows the one that ended last before it began, if any did.
    for (std::size_t j = 0; j < captured.size(); ++j)
        for (std::size_t i = 0; i < captured.size(); ++i)
            if (captured[i].ended <= captured[j].began &&
                (captured[j].after < 0 ||
                 captured[i].ended > captured[static_cast<std::size_t>(captured[j].after)].ended))
                captured[j].after = static_cast<int>(i);
    return captured;
}

std::vector<std::string> aloneArgs(const std::string& solver) {
    return {solver, "-ideck.nec", "-oalone.out"};
}

// The runs started as the check started them: those that followed none at once, each other
// when the run it followed has ended. Its wall time.
double replayRuns(const std::vector<CapturedRun>& runs, const std::string& solver) {
    const auto begin = std::chrono::steady_clock::now();
    std::map<pid_t, int> going;
    const auto launch = [&](int after) {
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].after == after)
                going[start(aloneArgs(solver), runs[i].folder.string())] = static_cast<int>(i);
    };
    launch(-1);
    while (!going.empty()) {
        int status = 0;
        const pid_t child = waitpid(-1, &status, 0);
        ended(child, status, "nec2c beside the others");
        const auto found = going.find(child);
        if (found == going.end()) continue;
        const int index = found->second;
        going.erase(found);
        launch(index);
    }
    return secondsSince(begin);
}

int maxAtOnce(const std::vector<CapturedRun>& runs) {
    int most = 0;
    for (const CapturedRun& r : runs) {
        int atOnce = 0;
        for (const CapturedRun& other : runs)
            atOnce += other.began <= r.began && r.began < other.ended ? 1 : 0;
        most = std::max(most, atOnce);
    }
    return most;
}

int cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace

}  // namespace yagi

using namespace yagi;

// The check's binary is yagi-check of this build, or the one given as the first argument (to
// measure another build the same way).
int main(int argc, char** argv) {
    const std::string binary = argc > 1 ? argv[1] : YAGI_CHECK_BINARY;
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
    const fs::path folder =
        fs::temp_directory_path() / ("check_overhead." + std::to_string(getpid()));
    const std::vector<std::string> check = {binary, "432", "10", "--diameter", "4"};
    std::vector<CapturedRun> runs = captureRuns(check, solver, folder);
    for (CapturedRun& run : runs)
        if (readText(run.folder / "deck.nec") == prepared.deck.text)
            run.what = "the sweep, " + run.what;
    if (runs.empty()) {
        std::fputs("check_overhead: the check ran no solver\n", stderr);
        return 1;
    }

    // Warm the page cache, then the rounds.
    timedRun(check);
    for (const CapturedRun& run : runs) timedRun(aloneArgs(solver), run.folder.string());
    std::vector<double> checkTimes, inRowTimes, besideTimes;
    std::vector<std::vector<double>> aloneTimes(runs.size());
    for (int round = 0; round < kRounds; ++round) {
        checkTimes.push_back(timedRun(check));
        double inRow = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            aloneTimes[i].push_back(timedRun(aloneArgs(solver), runs[i].folder.string()));
            inRow += aloneTimes[i].back();
        }
        inRowTimes.push_back(inRow);
        besideTimes.push_back(replayRuns(runs, solver));
    }
    fs::remove_all(folder);

    const double whole = median(checkTimes);
    const double inRow = median(inRowTimes);
    const double beside = median(besideTimes);
    const double overInRow = (whole - inRow) / inRow * 100;
    const double overBeside = (whole - beside) / beside * 100;
    std::printf(
        "432 MHz, 10 elements, 4 mm: yagi-check makes %zu solver runs, at most %d at once "
        "(%d cores); median of %d rounds\n",
        runs.size(), maxAtOnce(runs), cores(), kRounds);
    std::printf("%-66s%10s  %s\n", "run", "seconds", "began");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string after =
            runs[i].after < 0 ? "with the check" : "after run " + std::to_string(runs[i].after + 1);
        std::printf("%-66s%10.3f  %s\n",
                    ("nec2c alone, run " + std::to_string(i + 1) + ": " + runs[i].what).c_str(),
                    median(aloneTimes[i]), after.c_str());
    }
    std::printf("%-66s%10.3f\n", "the runs alone, one after another", inRow);
    std::printf("%-66s%10.3f\n", "the runs alone, placed as the check places them", beside);
    std::printf("%-66s%10.3f\n", "yagi-check 432 10 --diameter 4", whole);
    std::printf(
        "overhead %+.1f %% of the solver runs one after another, %+.1f %% of the same runs "
        "placed as the check places them (goal: at most %.0f %%)\n",
        overInRow, overBeside, kGoalPercent);
    const bool met = overBeside <= kGoalPercent;
    std::printf(
        "@figure\tyagi-check 432 10 beyond its %zu solver runs\t%+.1f %% (%.2f s; the runs "
        "%.2f s placed so, %.2f s in a row)\t≤ %.0f %%\t%s\n",
        runs.size(), overBeside, whole, beside, inRow, kGoalPercent, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
