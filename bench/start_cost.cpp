// Start: the time from starting the program until the first complete entry screen has been
// read, with and without a sound device to open, and the program's peak resident memory.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "bench/pty_measure.h"

extern char** environ;

namespace yagi {

namespace {

// A home whose sound configuration sends the default device to a file at the real pace.
std::string homeWithFileSound() {
    char dir[] = "/tmp/yagi-bench-home-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::exit(2);
    std::ofstream(std::string(dir) + "/.asoundrc")
        << "pcm.!default { type file; slave.pcm \"null\"; file \"" << dir
        << "/out.wav\"; format \"wav\" }\n";
    return dir;
}

// Microseconds until the entry screen's `bytes` bytes have been read; the session is kept in t.
double timeToEntry(const PtyOptions& o, std::size_t bytes, std::unique_ptr<PtySession>& t) {
    const std::int64_t start = nowNs();
    t = std::make_unique<PtySession>(o);
    if (!t->waitUntil([&] { return t->raw.size() >= bytes; }, std::chrono::seconds(5))) return -1;
    return static_cast<double>(nowNs() - start) / 1000.0;
}

// Microseconds for the program to start and end without a screen (--version): loading only.
double loadOnly() {
    const std::string binary = YAGI_BINARY_PATH;
    char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("--version"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", 1, 0);
    const std::int64_t start = nowNs();
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return static_cast<double>(nowNs() - start) / 1000.0;
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string soundHome = homeWithFileSound();
    PtyOptions silent = benchOptions(true);
    PtyOptions sound = benchOptions(true);
    sound.environment["HOME"] = soundHome;

    // The entry screen's length, learnt once with the output left to settle.
    std::size_t entryBytes = 0;
    {
        PtySession t(silent);
        if (!waitForEntryPrompt(t)) return 2;
        entryBytes = t.raw.size();
    }
    std::vector<double> withoutDevice, withDevice, loading;
    long hwmEntry = 0, rssEntry = 0, hwmEnd = 0, hwmEndSound = 0;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<PtySession> t;
        withoutDevice.push_back(timeToEntry(silent, entryBytes, t));
        std::unique_ptr<PtySession> s;
        withDevice.push_back(timeToEntry(sound, entryBytes, s));
        loading.push_back(loadOnly());
        if (i == 0) {
            t->settle(200);
            hwmEntry = statusKb(t->pid, "VmHWM");
            rssEntry = statusKb(t->pid, "VmRSS");
            // Through every screen, then the peak just before the end.
            for (PtySession* p : {t.get(), s.get()}) {
                p->send("432\r10\r");
                waitForResultScreen(*p);
                p->send("a");
                waitForShown(*p, 22, 20, " >>  Zurück zur Berechnung mit ESC ");
                p->send("\x1b[27ug");
                waitForShown(*p, 23, 14, " >> ZURÜCK ZUR BERECHNUNG MIT ESCAPE-TASTE");
                p->settle(300);
            }
            hwmEnd = statusKb(t->pid, "VmHWM");
            hwmEndSound = statusKb(s->pid, "VmHWM");
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(soundHome, ec);

    std::printf("Start to first complete entry screen (%zu bytes), microseconds, %d runs\n",
                entryBytes, runs);
    std::puts("(goal: under 5000; the sound device must not delay the first screen)");
    const std::vector<int> widths = {36, 8, 8, 8, 6};
    std::puts(tableRow({"case", "median", "p90", "max", "goal"}, widths).c_str());
    int missed = 0;
    for (const auto& [name, v, counted] :
         {std::tuple{"no sound device", withoutDevice, true},
          std::tuple{"sound device (ALSA file plugin)", withDevice, true},
          std::tuple{"load and exit only (--version)", loading, false}}) {
        const Summary s = summarise(v);
        const bool ok = s.median > 0 && s.median < 5000;
        if (counted && !ok) ++missed;
        std::puts(tableRow({name, fixed(s.median, 0), fixed(s.p90, 0), fixed(s.max, 0),
                            counted ? (ok ? "met" : "MISSED") : "-"},
                           widths)
                      .c_str());
    }
    std::puts("\nPeak resident memory, KiB (goal: under 4096)");
    const std::vector<int> w2 = {44, 8, 6};
    std::puts(tableRow({"when", "KiB", "goal"}, w2).c_str());
    for (const auto& [name, kb] :
         {std::pair{"VmRSS at the entry screen", rssEntry},
          std::pair{"VmHWM at the entry screen", hwmEntry},
          std::pair{"VmHWM after every screen, no sound device", hwmEnd},
          std::pair{"VmHWM after every screen, ALSA file plugin", hwmEndSound}}) {
        const bool ok = kb > 0 && kb < 4096;
        missed += ok ? 0 : 1;
        std::puts(tableRow({name, std::to_string(kb), ok ? "met" : "MISSED"}, w2).c_str());
    }
    return missed == 0 ? 0 : 1;
}
