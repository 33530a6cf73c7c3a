#include "check/solver_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "check/output_files.h"

namespace yagi {

namespace {

// The names of the solver's files in its folder.
constexpr const char* kDeckName = "deck.nec";
constexpr const char* kOutputName = "deck.out";
constexpr const char* kLogName = "solver.log";

// Set by a stop signal while any run is going on. Runs go on side by side (see side_by_side.h),
// so this is shared by all of them: a lock-free atomic, which a signal handler may write.
std::atomic<int> stopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int signal) {
    stopRequested = signal;
}

// Catches the stop signals while at least one run goes on, so that every child and folder goes
// with a stop. The first run to begin installs the handler (and forgets an earlier stop), the
// last to end gives the old handlers back: a stop that comes while one run ends and another
// goes on stops the other too.
class StopSignals {
  public:
    StopSignals() {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (users_++ > 0) return;
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &action, &saved_[i]);
    }
    ~StopSignals() {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (--users_ > 0) return;
        for (std::size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    static constexpr std::size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline struct sigaction saved_[kCount] {};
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

// Hands each line of a file to each (at most kMaxLineKept characters of it, the rest dropped),
// reading it in blocks so that a file of any size costs one block; false when it cannot be read.
bool readLines(const std::string& path, const OutputLines& each) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");  // not left open in a solver started beside
    if (file == nullptr) return false;
    std::string line;
    bool longLine = false;
    char block[65536];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, file);
        for (std::size_t i = 0; i < n; ++i) {
            if (block[i] == '\n') {
                each(line);
                line.clear();
                longLine = false;
            } else if (!longLine) {
                line += block[i];
                longLine = line.size() >= kMaxLineKept;
            }
        }
        if (n < sizeof block) break;
    }
    if (!line.empty()) each(line);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

// The last line of a file that is not blank, without its leading blanks.
std::string lastLineOf(const std::string& path) {
    std::string last;
    readLines(path, [&last](std::string_view line) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) return;
        std::size_t end = line.find_last_not_of(" \t\r");
        last = std::string(line.substr(first, end - first + 1));
    });
    return last;
}

// Counts the frequencies that the solver has written so far, for the progress line.
class ProgressLine {
  public:
    ProgressLine(std::string outputPath, int points)
        : path_(std::move(outputPath)), points_(points) {}
    void show(double seconds) {
        std::ifstream file(path_, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(offset_));
        // What was written since the last look, a block at a time.
        const std::string marker = "FREQUENCY :";
        char block[65536];
        while (file.read(block, sizeof block) || file.gcount() > 0) {
            const auto n = static_cast<std::size_t>(file.gcount());
            std::string text = tail_ + std::string(block, n);
            for (std::size_t at = text.find(marker); at != std::string::npos;
                 at = text.find(marker, at + 1))
                ++done_;
            offset_ += n;
            tail_ =
                text.size() >= marker.size() ? text.substr(text.size() - marker.size() + 1) : text;
        }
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

namespace {

SolverRun interrupted() {
    SolverRun run;
    run.status = SolverStatus::Interrupted;
    run.stopSignal = stopRequested;
    run.message = "interrupted";
    return run;
}

SolverRun failed(const std::string& message) {
    SolverRun run;
    run.message = message;
    return run;
}

SolverRun cannotWrite(const std::string& message) {
    SolverRun run;
    run.status = SolverStatus::CannotWrite;
    run.message = message;
    return run;
}

// Starts the solver in the folder on the deck there, its output beside it and what it prints on
// the log; the child's process id, or -1.
pid_t startSolver(const std::string& program, const std::string& folder) {
    // Everything the child needs is made before the fork: other threads may run solvers beside
    // this one, and the child of a threaded process should only call what is safe in a signal
    // handler until it starts the solver.
    const std::string logPath = folder + "/" + kLogName;
    // Names relative to the folder: nec2c refuses file names longer than about 50 characters.
    const std::string inArg = std::string("-i") + kDeckName;
    const std::string outArg = std::string("-o") + kOutputName;
    const pid_t child = fork();
    if (child != 0) {
        // Its own process group (set on both sides, whichever runs first), so that a stop ends
        // whatever the solver starts as well.
        if (child > 0) setpgid(child, child);
        return child;
    }
    setpgid(0, 0);
    // yagi-check ignores the file size limit's signal to see it as a write error; the solver
    // gets the usual one, which ends it. Unblocked as well: a mask that blocks it is inherited
    // from whoever started yagi-check, and a solver that cannot be ended by it only sees its
    // writes fail and leaves a cut output, which would read as the solver's fault.
    std::signal(SIGXFSZ, SIG_DFL);
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    sigprocmask(SIG_UNBLOCK, &fileSize, nullptr);
    const int in = open("/dev/null", O_RDONLY);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || log < 0 || dup2(in, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0) _exit(127);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execl(program.c_str(), "nec2c", inArg.c_str(), outArg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// How the child ended: its wait status, or stopped by the time limit or a stop signal.
struct ChildEnd {
    int status = 0;
    bool timedOut = false;
};

// Waits for the child, showing the progress line; stops it at the time limit or a stop signal.
ChildEnd waitForSolver(pid_t child, const SolverOptions& options, const std::string& outputPath,
                       std::chrono::steady_clock::time_point started) {
    const int descriptor = childDescriptor(child);
    ProgressLine progress(outputPath, options.points);
    ChildEnd end;
    for (;;) {
        const pid_t done = waitpid(child, &end.status, WNOHANG);
        if (done == child) break;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (stopRequested != 0 || seconds > options.timeLimitSeconds) {
            end.timedOut = stopRequested == 0;
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, &end.status, 0);
            break;
        }
        if (options.progress && seconds > 0.5) progress.show(seconds);
        if (descriptor >= 0) {
            pollfd wait{descriptor, POLLIN, 0};
            poll(&wait, 1, 100);
        } else {
            usleep(2000);
        }
    }
    if (descriptor >= 0) close(descriptor);
    progress.clear();
    return end;
}

// What the run comes to once the child has ended: its output read line by line into output, or
// why there is none.
SolverRun outcomeOf(const ChildEnd& end, const std::string& folder, const SolverOptions& options,
                    const OutputLines& output) {
    if (stopRequested != 0) return interrupted();
    if (end.timedOut) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", options.timeLimitSeconds);
        return failed(std::string("the solver did not finish within ") + limit + " s");
    }
    const std::string outputPath = folder + "/" + kOutputName;
    const int status = end.status;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        return cannotWrite("the solver cannot write its output: the file size limit is reached");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string why = lastLineOf(folder + "/" + kLogName);
        if (why.empty()) why = lastLineOf(outputPath);
        std::string message =
            WIFEXITED(status)
                ? "the solver ended with status " + std::to_string(WEXITSTATUS(status))
                : "the solver was killed by signal " + std::to_string(WTERMSIG(status));
        if (!why.empty()) message += ": " + why;
        return failed(message);
    }
    if (!readLines(outputPath, output ? output : OutputLines([](std::string_view) {})))
        return failed("cannot read the solver's output");
    SolverRun run;
    run.status = SolverStatus::Ok;
    return run;
}

}  // namespace

SolverRun runSolver(const std::string& deck, const SolverOptions& options,
                    const OutputLines& output) {
    const std::string program = findProgram(options.program);
    if (program.empty()) {
        SolverRun run;
        run.status = SolverStatus::Missing;
        run.message = "the NEC-2 solver '" + options.program +
                      "' is not installed (or not on PATH); install it with: "
                      "sudo apt-get install nec2c";
        return run;
    }
    // The signals are caught before the folder exists, so that no stop can leave it behind.
    StopSignals signals;
    TemporaryFolder folder;
    if (folder.path().empty())
        return cannotWrite(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    if (const std::string why = writeFile(folder.path() + "/" + kDeckName, deck); !why.empty())
        return cannotWrite("cannot write the deck into the temporary folder " + folder.path() +
                           ": " + why);
    if (stopRequested != 0) return interrupted();

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = startSolver(program, folder.path());
    if (child < 0) return failed(std::string("cannot start the solver: ") + std::strerror(errno));
    const ChildEnd end = waitForSolver(child, options, folder.path() + "/" + kOutputName, started);
    SolverRun run = outcomeOf(end, folder.path(), options, output);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

void eachLine(std::string_view text, const OutputLines& output) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        output(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace yagi
