#include "console/linux/sound_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include "console/linux/sound_feed.h"

extern char** environ;

namespace yagi {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChildFeed = 3;

// Kills the process and whatever it started in its session, and reaps it.
void killAndReap(SoundProcess& p) {
    if (p.pid <= 0) return;
    kill(-p.pid, SIGKILL);
    kill(p.pid, SIGKILL);
    while (waitpid(p.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    p.pid = -1;
}

void closeFeed(SoundProcess& p) {
    if (p.feed >= 0) ::close(p.feed);
    p.feed = -1;
}

// Whether the process has ended within wait (not reaped yet, so that its session can still be
// killed).
bool endedWithin(const SoundProcess& p, std::chrono::milliseconds wait) {
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, p.pid, 0));
    const Clock::time_point end = Clock::now() + wait;
    bool ended = false;
    for (;;) {
        siginfo_t info{};
        const int r = waitid(P_PID, static_cast<id_t>(p.pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((r == 0 && info.si_pid == p.pid) || (r < 0 && errno != EINTR)) {
            ended = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) break;
        if (pidFd >= 0) {
            pollfd f{pidFd, POLLIN, 0};
            poll(&f, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    if (pidFd >= 0) ::close(pidFd);
    return ended;
}

}  // namespace

std::string soundProcessPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1) + "yagi-sound";
}

bool startSoundProcess(SoundProcess& p, const std::string& path) {
    if (path.empty() || access(path.c_str(), X_OK) != 0) return false;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its standard streams go nowhere (nothing of the library reaches the terminal), its feed
    // is descriptor 3, and nothing else of the program's is open in it.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawn_file_actions_adddup2(&actions, sockets[1], kChildFeed);
    posix_spawn_file_actions_addclosefrom_np(&actions, kChildFeed + 1);
    // A session of its own: no controlling terminal, and none of the terminal's signals (a
    // Ctrl+Z or Ctrl+\ typed is for the program); every signal at its default and none blocked.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string parent = std::to_string(getpid());
    std::string binary = path;
    char* argv[] = {binary.data(), parent.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(sockets[1]);
    if (failed != 0) {
        ::close(sockets[0]);
        return false;
    }
    p.pid = pid;
    p.feed = sockets[0];
    p.ready = false;
    p.startedAt = Clock::now();
    return true;
}

void sendSpeakerPlan(SoundProcess& p, std::span<const SpeakerChange> plan) {
    if (p.feed < 0 || plan.empty()) return;
    if (!p.ready) {
        char byte = 0;
        if (recv(p.feed, &byte, 1, MSG_DONTWAIT) == 1 && byte == kSoundReady) {
            p.ready = true;
        } else if (Clock::now() - p.startedAt > kSoundOpenLimit) {
            // Still not open (or gone): stuck in its library.
            closeFeed(p);
            killAndReap(p);
            return;
        }
    }
    plan = plan.first(std::min(plan.size(), kPlanCapacity));
    for (;;) {
        const ssize_t n = send(p.feed, plan.data(), plan.size_bytes(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(plan.size_bytes())) return;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    // Full: the process does not read. Gone: it died. Either way the program goes on without it.
    closeFeed(p);
    killAndReap(p);
}

void endSoundProcess(SoundProcess& p, bool letFinish, std::chrono::milliseconds wait) {
    closeFeed(p);
    if (p.pid <= 0) return;
    if (letFinish) endedWithin(p, wait);
    // Whatever it started in its session goes with it.
    killAndReap(p);
}

}  // namespace yagi
