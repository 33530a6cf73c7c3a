/*
 * Runs the external solver on a deck and returns its output or the reason for failure. runSolver
 * finds the program, writes the deck into a private folder, starts a child process and watches it
 * until it ends, exceeds the time limit or a stop signal arrives. The handler only sets
 * stopRequested, which the loop polls. Two local objects restore the signal handlers and remove
 * the folder on every return, so each error path can simply leave.
 */
#include "check/solver_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace yagi {

namespace {

// Holds the number of the last stop signal, or 0. A handler may interrupt any statement, so it
// does no more than store into this type, and volatile makes the loop read it afresh.
volatile sig_atomic_t stopRequested = 0;

void onStopSignal(int signal) {
    stopRequested = signal;
}

// Catches the stop signals for the life of one run, so that the child and the folder go with it.
class StopSignals {
  public:
    StopSignals() {
        // No restart flag is set, so a signal also cuts short the wait in the polling loop and the
        // stop is noticed at once.
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &action, &saved_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    static constexpr std::size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction saved_[kCount] {};
};

// A private folder under TMPDIR (or /tmp) that is removed with its contents at the end.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/yagi-check.XXXXXX";
        // mkdtemp replaces the X characters in place and creates the folder for this user only. On
        // failure path_ stays empty, which is both the error sign for the caller and the
        // destructor's cue to remove nothing.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryFolder() {
        if (path_.empty()) return;
        // The error_code overload reports failure without throwing, as a destructor must not
        // throw.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing before the test flushes the buffer, so a full disk counts as a failure too.
    file.close();
    return static_cast<bool>(file);
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as empty text.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The last line that is not blank.
std::string lastLine(const std::string& text) {
    std::size_t end = text.find_last_not_of(" \n\r\t");
    if (end == std::string::npos) return "";
    const std::size_t begin = text.rfind('\n', end);
    // end is the last character that is not blank, so the search for a newline runs backwards from
    // there and trailing empty lines do not count.
    std::string line = text.substr(begin == std::string::npos ? 0 : begin + 1,
                                   end - (begin == std::string::npos ? 0 : begin + 1) + 1);
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first);
}

// Counts the frequencies that the solver has written so far, for the progress line.
class ProgressLine {
  public:
    ProgressLine(std::string outputPath, int points)
        : path_(std::move(outputPath)), points_(points) {}
    void show(double seconds) {
        std::ifstream file(path_, std::ios::binary);
        // Only the part written since the last call is read, so the cost does not grow with the
        // length of the output.
        file.seekg(static_cast<std::streamoff>(offset_));
        std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string marker = "FREQUENCY :";
        std::string text = tail_ + chunk;
        for (std::size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + 1))
            ++done_;
        offset_ += chunk.size();
        // The last 10 characters, one fewer than the marker has, are carried over. A marker split
        // between two reads is then found in the joined text, while a complete one can never be
        // counted twice.
        tail_ = text.size() >= marker.size() ? text.substr(text.size() - marker.size() + 1) : text;
        std::fprintf(stderr, "\rnec2c: frequency %d of %d, %.1f s\033[K", done_, points_, seconds);
        shown_ = true;
    }
    void clear() const {
        if (shown_) std::fputs("\r\033[K", stderr);
    }

  private:
    std::string path_;
    int points_;
    std::size_t offset_ = 0;
    std::string tail_;
    int done_ = 0;
    bool shown_ = false;
};

// A descriptor that becomes readable when the child ends, or -1 where the kernel has none.
int childDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    // The call also gives -1 on a running kernel that does not know it, so the caller has one
    // fallback for both cases.
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

std::string findProgram(const std::string& name) {
    auto runnable = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
               access(path.c_str(), X_OK) == 0;
    };
    // A name with a slash is taken as a path and PATH is not searched.
    if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = dirs.find(':', begin);
        std::string dir = dirs.substr(begin, end == std::string::npos ? end : end - begin);
        // An empty entry in PATH stands for the current directory.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        if (runnable(candidate)) return candidate;
        if (end == std::string::npos) return "";
        begin = end + 1;
    }
}

SolverRun runSolver(const std::string& deck, const SolverOptions& options) {
    SolverRun run;
    const std::string program = findProgram(options.program);
    if (program.empty()) {
        run.status = SolverStatus::Missing;
        run.message = "the NEC-2 solver '" + options.program +
                      "' is not installed (or not on PATH); install it with: "
                      "sudo apt-get install nec2c";
        return run;
    }
    // The signals are caught before the folder exists, so that no stop can leave it behind.
    stopRequested = 0;
    StopSignals signals;
    // Declared after signals and therefore destroyed before it: the folder is removed while stop
    // signals are still caught.
    TemporaryFolder folder;
    if (folder.path().empty()) {
        run.message = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return run;
    }
    const std::string deckPath = folder.path() + "/deck.nec";
    const std::string outputPath = folder.path() + "/deck.out";
    const std::string logPath = folder.path() + "/solver.log";
    if (!writeFile(deckPath, deck)) {
        run.message = "cannot write the deck into the temporary folder";
        return run;
    }

    // A stop that came while the deck was being written ends the run before any child exists.
    if (stopRequested != 0) {
        run.status = SolverStatus::Interrupted;
        run.stopSignal = stopRequested;
        run.message = "interrupted";
        return run;
    }
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        run.message = std::string("cannot start the solver: ") + std::strerror(errno);
        return run;
    }
    if (child == 0) {
        // With an empty standard input the solver cannot wait for the terminal, and its messages
        // go to the log, which is read if it fails.
        const int in = open("/dev/null", O_RDONLY);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || log < 0 || dup2(in, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)
            _exit(127);
        if (chdir(folder.path().c_str()) != 0) _exit(127);
        const std::string inArg = "-i" + deckPath;
        const std::string outArg = "-o" + outputPath;
        execl(program.c_str(), "nec2c", inArg.c_str(), outArg.c_str(), static_cast<char*>(nullptr));
        // Reached only if the program could not be started. _exit skips the destructors and the
        // output buffers copied from the parent; an ordinary return would delete the folder the
        // parent still uses. The parent sees status 127.
        _exit(127);
    }

    const int descriptor = childDescriptor(child);
    ProgressLine progress(outputPath, options.points);
    int status = 0;
    bool timedOut = false;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (stopRequested != 0 || seconds > options.timeLimitSeconds) {
            // A stop takes precedence over the time limit. SIGKILL cannot be ignored by the child,
            // and the waitpid that follows collects it before the folder is removed.
            timedOut = stopRequested == 0;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        if (options.progress && seconds > 0.5) progress.show(seconds);
        if (descriptor >= 0) {
            // The wait ends as soon as the child does; otherwise the loop comes round after at
            // most 100 ms to check the limit and renew the progress line. Without a descriptor it
            // looks every 2 ms.
            pollfd wait{descriptor, POLLIN, 0};
            poll(&wait, 1, 100);
        } else {
            usleep(2000);
        }
    }
    if (descriptor >= 0) close(descriptor);
    progress.clear();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Tested before the exit status, because a Ctrl-C at the terminal also reaches the child: its
    // death by signal must count as an interruption, not as a solver failure.
    if (stopRequested != 0) {
        run.status = SolverStatus::Interrupted;
        run.stopSignal = stopRequested;
        run.message = "interrupted";
        return run;
    }
    if (timedOut) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", options.timeLimitSeconds);
        run.message = std::string("the solver did not finish within ") + limit + " s";
        return run;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string output = readFile(outputPath);
        // The log's last line is the preferred explanation; the end of the output file serves when
        // the log is blank.
        std::string why = lastLine(readFile(logPath));
        if (why.empty()) why = lastLine(output);
        run.message = WIFEXITED(status)
                          ? "the solver ended with status " + std::to_string(WEXITSTATUS(status))
                          : "the solver was killed by signal " + std::to_string(WTERMSIG(status));
        if (!why.empty()) run.message += ": " + why;
        return run;
    }
    // Ok rests on the exit status alone, and the text is passed on without being examined.
    run.output = readFile(outputPath);
    run.status = SolverStatus::Ok;
    return run;
}

}  // namespace yagi
