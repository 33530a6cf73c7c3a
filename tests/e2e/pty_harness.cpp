#include "tests/e2e/pty_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <utility>

#include "console/core/grid/cp437.h"
#include "console/core/render/utf8.h"

namespace yagi {

namespace {

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void answerToProgram(const char* bytes, size_t len, void* user) {
    auto* s = static_cast<PtySession*>(user);
    size_t done = 0;
    while (done < len && s->master >= 0) {
        const ssize_t n = ::write(s->master, bytes + done, len - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (!(n < 0 && (errno == EINTR || errno == EAGAIN))) {
            return;
        }
    }
}

// The terminal's answers: to the program at once, or kept back.
void terminalAnswers(const char* bytes, size_t len, void* user) {
    auto* s = static_cast<PtySession*>(user);
    if (s->holdingAnswers) {
        s->heldAnswers.append(bytes, len);
        return;
    }
    answerToProgram(bytes, len, user);
}

int onTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<PtySession*>(user);
    switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            s->cursorVisible = val->boolean != 0;
            break;
        case VTERM_PROP_CURSORBLINK:
            s->cursorBlink = val->boolean != 0;
            break;
        case VTERM_PROP_ALTSCREEN:
            s->altScreen = val->boolean != 0;
            break;
        case VTERM_PROP_CURSORSHAPE:
            s->cursorShape = val->number;
            break;
        default:
            break;
    }
    return 1;
}

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, onTermProp, nullptr, nullptr, nullptr, nullptr,
};

std::vector<std::string> environmentFor(const PtyOptions& options, const std::string& home) {
    std::map<std::string, std::optional<std::string>> env = {
        {"PATH", "/usr/bin:/bin"}, {"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"},
        {"LANG", "C.UTF-8"},       {"LC_ALL", "C.UTF-8"},      {"HOME", home},
    };
    for (const auto& [k, v] : options.environment) env[k] = v;
    std::vector<std::string> out;
    for (const auto& [k, v] : env) {
        if (v) out.push_back(k + "=" + *v);
    }
    return out;
}

void writeAllOf(int fd, const void* data, size_t len) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd, bytes + done, len - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

// The job of the job-control shell, for its hang-up handler.
pid_t shellJob = -1;

// A hang-up reaches only the session leader: the shell passes it on to its job.
void onShellHangUp(int) {
    const int saved = errno;
    if (shellJob > 0) {
        kill(-shellJob, SIGHUP);
        kill(-shellJob, SIGCONT);
    }
    errno = saved;
}

// The job-control shell, in the forked child that has just become the session leader with the
// pseudo-terminal as its controlling terminal. Runs the program as a job in the foreground,
// takes the foreground back whenever the job stops, reports the stopping signal on reports and
// continues the job on a byte from control: 'c' in the foreground, 'b' in the background. With
// background, the job starts in the background. Ends the way the program ended.
[[noreturn]] void runJobShell(char* const argv[], char* const envp[], int reports, int control,
                              bool background) {
    // The shell hands the terminal over from the background; it must neither stop nor fail.
    const int kShellIgnored[] = {SIGTTOU, SIGTTIN, SIGTSTP};
    for (const int sig : kShellIgnored) ::signal(sig, SIG_IGN);
    struct sigaction hup {};
    hup.sa_handler = onShellHangUp;
    sigemptyset(&hup.sa_mask);
    sigaction(SIGHUP, &hup, nullptr);

    const pid_t job = fork();
    if (job < 0) _exit(126);
    if (job == 0) {
        setpgid(0, 0);
        if (!background) tcsetpgrp(STDIN_FILENO, getpid());
        // Ignored signals stay ignored across exec: the program starts with the defaults.
        for (const int sig : kShellIgnored) ::signal(sig, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    setpgid(job, job);  // also here, so that the group exists whichever side runs first
    shellJob = job;
    writeAllOf(reports, &job, sizeof job);
    for (;;) {
        int st = 0;
        if (waitpid(job, &st, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            _exit(126);
        }
        if (WIFSTOPPED(st)) {
            tcsetpgrp(STDIN_FILENO, getpgrp());
            const auto sig = static_cast<unsigned char>(WSTOPSIG(st));
            writeAllOf(reports, &sig, 1);
            char byte = 0;
            ssize_t n;
            while ((n = ::read(control, &byte, 1)) < 0 && errno == EINTR) {
            }
            if (n <= 0) kill(-job, SIGKILL);  // nobody left to continue it
            if (byte != 'b') tcsetpgrp(STDIN_FILENO, job);
            kill(-job, SIGCONT);
            continue;
        }
        if (WIFEXITED(st)) _exit(WEXITSTATUS(st));
        // Killed by a signal: die of the same one, without a core file of the shell.
        const int sig = WTERMSIG(st);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        ::signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        kill(getpid(), sig);
        _exit(128 + sig);
    }
}

}  // namespace

std::string utf8Of(char32_t c) {
    std::string out;
    appendUtf8(out, c);
    return out;
}

PtySession::PtySession(const PtyOptions& options) {
    char homeTemplate[] = "/tmp/yagi-e2e-home-XXXXXX";
    if (mkdtemp(homeTemplate) == nullptr) throw std::runtime_error("mkdtemp");
    home = homeTemplate;

    int slave = -1;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    tcgetattr(master, &initialTermios);
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    int reportPipe[2] = {-1, -1};
    int controlPipe[2] = {-1, -1};
    if (options.jobControl &&
        (pipe2(reportPipe, O_CLOEXEC) != 0 || pipe2(controlPipe, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe");
    }

    const std::vector<std::string> env = environmentFor(options, home);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::string binary = options.binary;
    char* argv[] = {binary.data(), nullptr};

    pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(master);
        if (login_tty(slave) != 0) _exit(126);
        if (!options.standardErrorOnTerminal) dup2(errPipe[1], STDERR_FILENO);
        if (options.nonBlocking)
            fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        if (options.processor >= 0) {
            cpu_set_t cpus;
            CPU_ZERO(&cpus);
            CPU_SET(options.processor, &cpus);
            sched_setaffinity(0, sizeof cpus, &cpus);
        }
        if (options.user >= 0 && geteuid() == 0) {
            const auto id = static_cast<uid_t>(options.user);
            if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(126);
        }
        for (const auto& [resource, limit] : options.limits) {
            if (setrlimit(static_cast<__rlimit_resource>(resource), &limit) != 0) _exit(126);
        }
        if (options.jobControl)
            runJobShell(argv, envp.data(), reportPipe[1], controlPipe[0],
                        options.startInBackground);

        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    ::close(slave);
    ::close(errPipe[1]);
    errRead = errPipe[0];
    if (options.closedStandardError) {
        ::close(errRead);
        errRead = -1;
    }
    if (options.jobControl) {
        ::close(reportPipe[1]);
        ::close(controlPipe[0]);
        jobReportFd = reportPipe[0];
        jobControlFd = controlPipe[1];
        // The shell tells the program's process id first.
        pid_t job = -1;
        size_t got = 0;
        while (got < sizeof job) {
            const ssize_t n =
                ::read(jobReportFd, reinterpret_cast<char*>(&job) + got, sizeof job - got);
            if (n > 0) {
                got += static_cast<size_t>(n);
            } else if (!(n < 0 && errno == EINTR)) {
                break;
            }
        }
        if (got == sizeof job) programPid = job;
        fcntl(jobReportFd, F_SETFL, fcntl(jobReportFd, F_GETFL) | O_NONBLOCK);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    if (errRead >= 0) fcntl(errRead, F_SETFL, fcntl(errRead, F_GETFL) | O_NONBLOCK);
    pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    answerKitty = options.kittyKeyboard;
    versionAnswer = options.versionAnswer;
    resizeOnRequest = options.resizesOnRequest;
    holdingAnswers = options.holdAnswers;
    ignoreAlternateScreen = !options.alternateScreen;
    vt = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, terminalAnswers, this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_set_callbacks(screen, &kCallbacks, this);
    vterm_screen_enable_altscreen(screen, options.alternateScreen ? 1 : 0);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, options.terminalSetup.data(), options.terminalSetup.size());
}

PtySession::~PtySession() {
    if (!status && pid > 0) {
        if (programPid > 0) kill(-programPid, SIGKILL);
        kill(pid, SIGKILL);
        int st = 0;
        waitpid(pid, &st, 0);
    }
    if (master >= 0) ::close(master);
    if (errRead >= 0) ::close(errRead);
    if (pidFd >= 0) ::close(pidFd);
    if (jobReportFd >= 0) ::close(jobReportFd);
    if (jobControlFd >= 0) ::close(jobControlFd);
    if (vt) vterm_free(vt);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

void PtySession::send(const std::string& bytes) {
    answerToProgram(bytes.data(), bytes.size(), this);
}

void PtySession::releaseAnswers() {
    const std::string answers = std::move(heldAnswers);
    heldAnswers.clear();
    send(answers);
}

void PtySession::readMaster() {
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        raw.append(buffer, static_cast<size_t>(n));
        if (answerKitty && raw.find("\x1b[?u") != std::string::npos) {
            answerKitty = false;
            send("\x1b[?0u");
        }
        if (!versionAnswer.empty() && raw.find("\x1b[>0q") != std::string::npos) {
            terminalAnswers(versionAnswer.data(), versionAnswer.size(), this);
            versionAnswer.clear();
        }
        std::string shown(buffer, static_cast<size_t>(n));
        if (ignoreAlternateScreen) {
            for (const char* mode : {"\x1b[?1049h", "\x1b[?1049l"}) {
                for (std::size_t at; (at = shown.find(mode)) != std::string::npos;) {
                    shown.erase(at, std::strlen(mode));
                }
            }
        }
        vterm_input_write(vt, shown.data(), shown.size());
        noteSizeRequests();
    }
}

void PtySession::noteSizeRequests() {
    static const std::regex request("\x1b\\[8;([0-9]+);([0-9]+)t");
    const std::size_t base = sizeRequestsSeen;
    const auto from = raw.begin() + static_cast<std::ptrdiff_t>(base);
    for (auto it = std::sregex_iterator(from, raw.end(), request); it != std::sregex_iterator();
         ++it) {
        const int rows = std::stoi((*it)[1].str()), columns = std::stoi((*it)[2].str());
        sizeRequests.emplace_back(rows, columns);
        sizeRequestsSeen = base + static_cast<std::size_t>(it->position() + it->length());
        if (resizeOnRequest) resize(rows, columns);
    }
    // A request may still be cut off at the end: its beginning is looked at again.
    const std::size_t keep = 16;
    if (raw.size() > sizeRequestsSeen + keep) sizeRequestsSeen = raw.size() - keep;
}

void PtySession::readErr() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(errRead, buffer, sizeof buffer);
        if (n <= 0) return;
        errText.append(buffer, static_cast<size_t>(n));
    }
}

void PtySession::readJobReports() {
    unsigned char buffer[64];
    for (;;) {
        const ssize_t n = ::read(jobReportFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (n == 0) {  // the shell has ended
            ::close(jobReportFd);
            jobReportFd = -1;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) stops.push_back(buffer[i]);
        jobStopped = true;
    }
}

void PtySession::reap() {
    if (status) return;
    int st = 0;
    if (wait4(pid, &st, WNOHANG, &usage) == pid) {
        status = st;
        readMaster();
        readErr();
    }
}

bool PtySession::pump(int timeoutMs) {
    const size_t before = raw.size() + errText.size();
    // Descriptors below 0 (no exit notification, no job-control shell) are left out by poll.
    pollfd fds[4] = {
        {master, POLLIN, 0}, {errRead, POLLIN, 0}, {pidFd, POLLIN, 0}, {jobReportFd, POLLIN, 0}};
    if (master < 0) fds[0].fd = -1;
    const int r = poll(fds, 4, status ? 0 : timeoutMs);
    if (r > 0) {
        if (fds[0].revents & POLLIN) readMaster();
        if (fds[1].revents & POLLIN) readErr();
        if (fds[3].revents & (POLLIN | POLLHUP)) readJobReports();
    }
    reap();
    return raw.size() + errText.size() != before;
}

bool PtySession::waitUntil(const std::function<bool()>& predicate,
                           std::chrono::milliseconds timeout) {
    const long long end = nowMs() + timeout.count();
    for (;;) {
        if (predicate()) return true;
        const long long left = end - nowMs();
        if (left <= 0) return predicate();
        // Without an exit notification the wait is bounded so that an exit is noticed.
        pump(static_cast<int>(pidFd >= 0 ? left : std::min(left, 20LL)));
        if (status && !pump(0)) return predicate();
    }
}

int PtySession::inputPending() const {
    if (master < 0) return 0;
    // The terminal's own side, opened for the look only: its input queue holds what the
    // program has not read.
    const char* name = ptsname(master);
    if (name == nullptr) return 0;
    const int slave = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return 0;
    int pending = 0;
    if (ioctl(slave, FIONREAD, &pending) != 0) pending = 0;
    ::close(slave);
    return pending;
}

bool PtySession::waitUntilRead(std::chrono::milliseconds timeout) {
    const long long end = nowMs() + timeout.count();
    for (;;) {
        if (inputPending() == 0) return true;
        if (status || nowMs() >= end) return inputPending() == 0;
        pump(5);
    }
}

void PtySession::settle(int quietMs, std::chrono::milliseconds timeout) {
    const long long end = nowMs() + timeout.count();
    long long lastOutput = nowMs();
    while (nowMs() < end) {
        const long long quietEnd = lastOutput + quietMs;
        const long long left = quietEnd - nowMs();
        if (left <= 0) return;
        if (pump(static_cast<int>(left))) lastOutput = nowMs();
        if (status) return;
    }
}

std::optional<int> PtySession::waitForExit(std::chrono::milliseconds timeout) {
    waitUntil([this] { return status.has_value(); }, timeout);
    return status;
}

bool PtySession::exited() {
    reap();
    return status.has_value();
}

void PtySession::resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    vterm_set_size(vt, rows, columns);
    ioctl(master, TIOCSWINSZ, &ws);
}

void PtySession::signal(int sig) {
    kill(programPid > 0 ? programPid : pid, sig);
}

void PtySession::signalGroup(int sig) {
    // Without job control the program leads its own session and so its own group.
    kill(-(programPid > 0 ? programPid : pid), sig);
}

bool PtySession::waitForStop(std::chrono::milliseconds timeout) {
    return waitUntil([this] { return jobStopped; }, timeout);
}

bool PtySession::waitForStopUnread(std::chrono::milliseconds timeout) {
    const long long end = nowMs() + timeout.count();
    while (!jobStopped && jobReportFd >= 0) {
        const long long left = end - nowMs();
        if (left <= 0) break;
        pollfd p{jobReportFd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) > 0) readJobReports();
    }
    return jobStopped;
}

void PtySession::continueJob() {
    jobStopped = false;
    const char byte = 'c';
    writeAllOf(jobControlFd, &byte, 1);
}

void PtySession::continueJobInBackground() {
    jobStopped = false;
    const char byte = 'b';
    writeAllOf(jobControlFd, &byte, 1);
}

void PtySession::hangUp() {
    ::close(master);
    master = -1;
}

void PtySession::clearScreen() {
    vterm_screen_reset(screen, 1);
}

ShownCell PtySession::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &c);
    ShownCell out;
    const char32_t first = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
        out.utf8 += utf8Of(static_cast<char32_t>(c.chars[i]));
    }
    if (out.utf8.empty()) out.utf8 = " ";
    out.cp437 = unicodeToCp437(first);
    out.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    out.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    if (VTERM_COLOR_IS_INDEXED(&c.fg) && !out.fgDefault) out.fgIndex = c.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&c.bg) && !out.bgDefault) out.bgIndex = c.bg.indexed.idx;
    VTermColor fg = c.fg, bg = c.bg;
    vterm_screen_convert_color_to_rgb(screen, &fg);
    vterm_screen_convert_color_to_rgb(screen, &bg);
    out.fg[0] = fg.rgb.red;
    out.fg[1] = fg.rgb.green;
    out.fg[2] = fg.rgb.blue;
    out.bg[0] = bg.rgb.red;
    out.bg[1] = bg.rgb.green;
    out.bg[2] = bg.rgb.blue;
    out.blink = c.attrs.blink != 0;
    out.bold = c.attrs.bold != 0;
    return out;
}

std::string PtySession::rowText(int row, int firstColumn, int lastColumn) const {
    std::string out;
    for (int c = firstColumn; c <= lastColumn; ++c) out += cell(row, c).utf8;
    return out;
}

int PtySession::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    return pos.row + 1;
}

int PtySession::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    return pos.col + 1;
}

termios PtySession::currentTermios() const {
    termios t{};
    tcgetattr(master, &t);
    return t;
}

PlainRun runWithoutTerminal(const std::string& binary) {
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        setsid();  // no controlling terminal either
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(errPipe[1]);
    PlainRun run;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(errPipe[0], buffer, sizeof buffer)) > 0) {
        run.errText.append(buffer, static_cast<size_t>(n));
    }
    ::close(errPipe[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    run.status = st;
    return run;
}

bool sameLineSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace yagi
