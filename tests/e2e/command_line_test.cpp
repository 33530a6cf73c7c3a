#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace yagi {

namespace {

// What the program did when started with arguments on a pseudo-terminal.
struct ArgumentRun {
    int status = -1;
    std::string shown;  // every byte it wrote to the terminal
    std::string err;    // what it wrote to standard error
    std::string unreadInput;
    bool settingsKept = false;
};

std::string drain(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
}

// Runs the program on a terminal in line mode without echo, with a line of typed input waiting
// for it; the terminal stays open after the program ends so its settings and input can be read.
ArgumentRun runOnTerminal(const std::vector<std::string>& arguments) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    termios before{};
    tcgetattr(slave, &before);
    before.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &before);
    const std::string typed = "n\n";
    if (::write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
        throw std::runtime_error("write");
    }
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

    std::vector<std::string> words = {YAGI_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    char term[] = "TERM=xterm-256color", colour[] = "COLORTERM=truecolor",
         lang[] = "LC_ALL=C.UTF-8";
    char* envp[] = {term, colour, lang, nullptr};

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(master);
        if (login_tty(dup(slave)) != 0) _exit(126);
        dup2(errPipe[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    ::close(errPipe[1]);
    ArgumentRun run;
    int st = 0;
    waitpid(pid, &st, 0);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    run.shown = drain(master);
    run.err = drain(errPipe[0]);
    run.unreadInput = drain(slave);
    termios after{};
    tcgetattr(slave, &after);
    run.settingsKept = after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag &&
                       after.c_lflag == before.c_lflag &&
                       std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc) == 0;
    ::close(errPipe[0]);
    ::close(slave);
    ::close(master);
    return run;
}

// The terminal turns each line end into carriage return and line feed.
std::string asShown(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void expectTerminalUntouched(const ArgumentRun& run) {
    EXPECT_EQ(run.shown.find('\x1b'), std::string::npos) << "an escape sequence was written";
    EXPECT_TRUE(run.settingsKept) << "the terminal's settings were changed";
    EXPECT_EQ(run.unreadInput, "n\n") << "typed input was read or thrown away";
}

TEST(CommandLineOnTerminal, HelpAndVersionPrintTextOnlyAndLeaveTheTerminalAlone) {
    const ArgumentRun help = runOnTerminal({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.shown.rfind(asShown("Usage: yagi\n"), 0), 0u) << help.shown;
    EXPECT_TRUE(help.err.empty()) << help.err;
    expectTerminalUntouched(help);

    const ArgumentRun version = runOnTerminal({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.shown.rfind("yagi ", 0), 0u) << version.shown;
    EXPECT_EQ(version.shown.find('\n'), version.shown.size() - 1) << "one line";
    EXPECT_TRUE(version.err.empty()) << version.err;
    expectTerminalUntouched(version);
}

TEST(CommandLineOnTerminal, AWrongArgumentIsOneLineOnStandardErrorAndStatusTwo) {
    const std::vector<std::vector<std::string>> lines = {{"-h"}, {"--help", "extra"}, {"145"}};
    for (const auto& arguments : lines) {
        SCOPED_TRACE(arguments.back());
        const ArgumentRun run = runOnTerminal(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.shown.empty()) << run.shown;
        EXPECT_EQ(run.err,
                  "yagi: unexpected argument '" + arguments.back() + "'; see 'yagi --help'\n");
        expectTerminalUntouched(run);
    }
}

// An argument is repeated with its control characters shown, not sent to the terminal: an
// argument of escape sequences must not retitle the window or clear the screen.
TEST(CommandLineOnTerminal, AnArgumentsControlCharactersAreShownEscaped) {
    const ArgumentRun run = runOnTerminal({"\x1b]0;PWNED\x07\x1b[2J\\"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "yagi: unexpected argument '\\e]0;PWNED\\x07\\e[2J\\\\'; see 'yagi --help'\n");
    expectTerminalUntouched(run);
}

// The status of a standard output that is a pipe nobody reads any more.
int statusIntoAClosedPipe(const char* option) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    ::close(fds[0]);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
        execl(YAGI_BINARY, YAGI_BINARY, option, static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

TEST(CommandLineOnTerminal, HelpIntoAClosedPipeFailsWithStatusOne) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(statusIntoAClosedPipe(option), 1);
    }
}

// Output that cannot be written is a failure, not a silent success.
TEST(CommandLineOnTerminal, HelpIntoAFullDeviceFails) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const std::string command = std::string(YAGI_BINARY) + " " + option + " >/dev/full 2>&1";
        const int st = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 1);
    }
}

}  // namespace

}  // namespace yagi
