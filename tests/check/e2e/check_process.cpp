#include "check_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace yagi {

extern char** environ;

namespace {

void drain(int outFd, int errFd, int inFd, const std::string& input, ProcessResult& r) {
    std::size_t written = 0;
    if (input.empty() && inFd >= 0) {
        close(inFd);
        inFd = -1;
    }
    char buffer[65536];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? outFd : errFd;
            if (fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n <= 0 || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) close(inFd);
}

}  // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, const std::string& input,
                         const std::function<void()>& inChild) {
    ProcessResult r;
    int out[2] = {-1, -1}, err[2] = {-1, -1}, in[2] = {-1, -1};
    const bool piped = pipe(out) == 0 && pipe(err) == 0 && pipe(in) == 0;
    // Without a child, waiting would take any other child of the test for this one.
    const pid_t child = piped ? fork() : -1;
    if (child < 0) {
        r.err = std::string("cannot start ") + program + ": " + std::strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]})
            if (fd >= 0) close(fd);
        return r;
    }
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]}) close(fd);
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        if (inChild) inChild();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    close(in[0]);
    drain(out[0], err[0], in[1], input, r);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

ProcessResult runCheck(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
    return runProgram(YAGI_CHECK_BINARY, args, environment);
}

std::string python(const std::string& script, const std::string& input) {
    const ProcessResult r = runProgram("python3", {"-c", script}, {}, input);
    if (r.status != 0) return "status " + std::to_string(r.status) + ": " + r.err;
    return r.out;
}

ScratchFolder::ScratchFolder() {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/yagi-check-test.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string fakeSolverPath(const std::string& folder, const std::string& script) {
    const std::string fake = folder + "/nec2c";
    { std::ofstream(fake) << script; }
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    return "PATH=" + folder + ":/usr/bin:/bin";
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<double> jsonFigures(const std::vector<std::string>& args,
                                const std::string& expressions) {
    std::vector<std::string> withJson = args;
    withJson.push_back("--json");
    const ProcessResult run = runCheck(withJson);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string line = python(
        "import json,sys\n"
        "d=json.load(sys.stdin)\n"
        "n=lambda v: float('nan') if v is None else v\n"
        "print(*[n(v) for v in [" +
            expressions + "]])\n",
        run.out);
    std::vector<double> values;
    char* at = const_cast<char*>(line.c_str());
    for (;;) {
        char* end = nullptr;
        const double v = std::strtod(at, &end);
        if (end == at) break;
        values.push_back(v);
        at = end;
    }
    EXPECT_FALSE(values.empty()) << line;
    return values;
}

}  // namespace yagi
