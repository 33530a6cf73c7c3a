// The greeting chirp of the result screen through the real program in a pseudo-terminal: the
// wake-ups of all its threads per chirp and the CPU it uses while the chirp sounds, with no sound
// device and with ALSA's file plugin (fed at the real pace); and, through the file plugin, the time
// from the complete result screen until the chirp's first sample is heard, on one processor and on
// all, and the silence before and inside the chirp.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/road.h"
#include "console/core/tones/audio_output.h"

namespace yagi {

namespace {

constexpr const char* kGammaText = " >>  Zurück zur Berechnung mit ESC ";
constexpr const char* kKittyEscape = "\x1b[27u";  // escape without the lone Escape's pause
// Three tones of one tick (32 sub-ticks of 2048 periods of the PC's 1.193182 MHz timer).
constexpr double kChirpSeconds = 3 * 32 * 2048.0 / 1193182.0;
constexpr double kSubTickMs = 2048.0 * 1000.0 / 1193182.0;
constexpr int kWindowMs = 400;  // a redraw and everything that follows it

// Context switches, voluntary and not, of all the threads of the process.
long wakeUps(pid_t pid) {
    long total = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string soundHome() {
    char dir[] = "/tmp/yagi-bench-chirp-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::exit(2);
    std::ofstream(std::string(dir) + "/.asoundrc")
        << "pcm.!default { type file; slave.pcm \"null\"; file \"" << dir
        << "/out.wav\"; format \"wav\" }\n";
    return dir;
}

struct Learnt {
    std::size_t gamma = 0, result = 0;
};

bool toResult(PtySession& t, Learnt& l) {
    if (!waitForEntryPrompt(t)) return false;
    t.send("145\r5\r");
    if (!waitForResultScreen(t)) return false;
    t.settle(300);
    std::size_t before = t.raw.size();
    t.send("a");
    if (!waitForShown(t, 22, 20, kGammaText, 200)) return false;
    l.gamma = t.raw.size() - before;
    before = t.raw.size();
    t.send(kKittyEscape);
    if (!waitForResultScreen(t)) return false;
    l.result = t.raw.size() - before;
    t.settle(300);
    return true;
}

struct ChirpUse {
    std::vector<double> wakeUps, cpuPercent;
};

// Per round: the wake-ups after the gamma match is drawn (no tones) are subtracted from those
// after the result screen is drawn (its chirp), over the same window.
bool measureUse(PtySession& t, const Learnt& l, int rounds, ChirpUse& u) {
    for (int i = 0; i < rounds; ++i) {
        long w0 = wakeUps(t.pid);
        if (timedExchange(t, "a", l.gamma) < 0) return false;
        pause(kWindowMs);
        const long quiet = wakeUps(t.pid) - w0;
        w0 = wakeUps(t.pid);
        if (timedExchange(t, kKittyEscape, l.result) < 0) return false;
        const std::int64_t c0 = processCpuNs(t.pid), at = nowNs();
        pause(static_cast<int>(kChirpSeconds * 1000));
        const double cpu = static_cast<double>(processCpuNs(t.pid) - c0);
        const double wall = static_cast<double>(nowNs() - at);
        pause(kWindowMs - static_cast<int>(kChirpSeconds * 1000));
        u.wakeUps.push_back(static_cast<double>(wakeUps(t.pid) - w0 - quiet));
        u.cpuPercent.push_back(100.0 * cpu / wall);
    }
    return true;
}

std::vector<std::int16_t> samplesFrom(const std::string& wav, std::size_t fromByte) {
    std::ifstream in(wav, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(fromByte));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return out;
}

std::size_t fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

struct ToneTiming {
    std::vector<double> heardMs;  // the complete screen to the first sound heard, at the latest
    std::vector<double> fileMs;   // the complete screen to the first sound in the file
    long silentBefore = 0;        // silent samples of a run before the chirp's first sound
    long silentInside = 0;        // silent samples between a chirp's first and last sound
    std::size_t chirps = 0;
    int wrongLength = 0;  // chirps shorter or longer than three ticks
};

// Watches the file the device writes from the moment the result screen is complete. The file
// plugin keeps the last buffer of samples it was given and writes a sample out only once a whole
// buffer has followed it; a device with that buffer takes the period after that buffer only once
// it has played the period holding the sample to its end. So the sample was heard no later than
// the moment it reached the file, less the rest of its period from it on: that is the figure
// taken. A run begins on a period's start, at the file's size before the chirp (the runs before
// it were drained, which writes out all that the plugin kept).
bool measureTiming(PtySession& t, const Learnt& l, const std::string& wav, std::uint32_t rate,
                   std::size_t period, int rounds, ToneTiming& out) {
    for (int i = 0; i < rounds; ++i) {
        if (timedExchange(t, "a", l.gamma) < 0) return false;
        pause(100);
        const std::size_t from = fileSize(wav) & ~std::size_t{1};
        if (timedExchange(t, kKittyEscape, l.result) < 0) return false;
        const std::int64_t shown = nowNs();
        std::size_t scanned = from;
        double first = -1;
        std::size_t firstSample = 0;  // counted from the run's start
        while (first < 0 && nowNs() - shown < 200000000) {
            const std::size_t size = fileSize(wav) & ~std::size_t{1};
            if (size > scanned) {
                const double at = static_cast<double>(nowNs() - shown) / 1e6;
                const std::vector<std::int16_t> s = samplesFrom(wav, scanned);
                for (std::size_t k = 0; k < s.size(); ++k) {
                    if (s[k] != 0) {
                        first = at;
                        firstSample = (scanned - from) / 2 + k;
                        break;
                    }
                }
                scanned = size;
            }
        }
        if (first >= 0) {
            out.fileMs.push_back(first);
            const std::size_t rest = period - firstSample % period;
            out.heardMs.push_back(first - 1000.0 * static_cast<double>(rest) / rate);
        }
        pause(kWindowMs);
        // The chirp: from its first audible sample to its last, a silence of 1 ms ending it.
        const std::vector<std::int16_t> s = samplesFrom(wav, from);
        std::size_t k = 0;
        while (k < s.size() && s[k] == 0) ++k;
        const std::size_t begin = k;
        if (begin < s.size()) out.silentBefore += static_cast<long>(begin);
        std::size_t zeros = 0, silent = 0, last = k;
        for (; k < s.size(); ++k) {
            if (s[k] != 0) {
                silent += zeros;
                zeros = 0;
                last = k;
            } else if (++zeros >= rate / 1000) {
                break;
            }
        }
        out.silentInside += static_cast<long>(silent);
        // A square wave ends on its half period: the last sound may fall short of the chirp's
        // end by less than one period of its highest tone.
        const double length = static_cast<double>(last - begin + 1);
        if (begin >= s.size() || std::abs(length - kChirpSeconds * rate) > rate / 900.0) {
            ++out.wrongLength;
        }
        ++out.chirps;
    }
    return true;
}

std::string range(const std::vector<double>& v, int decimals) {
    const Summary s = summarise(v);
    return fixed(s.median, decimals) + " (p99 " + fixed(s.p99, decimals) + ")";
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string home = soundHome();
    const std::string wav = home + "/out.wav";
    // The device's period, as the program will get it from the same configuration.
    setenv("HOME", home.c_str(), 1);
    std::uint32_t rate = 0;
    std::size_t period = 0;
    if (std::unique_ptr<AudioOutput> d = openDefaultAudio()) {
        rate = d->sampleRate();
        period = d->periodFrames();
    }
    std::filesystem::remove(wav);
    if (period == 0) {
        std::fprintf(stderr, "the file plugin could not be opened\n");
        return 2;
    }
    const double periods = kChirpSeconds * rate / static_cast<double>(period);

    PtyOptions silent = benchOptions(true);
    PtyOptions sound = benchOptions(true);
    sound.environment["HOME"] = home;
    int missed = 0;

    std::printf(
        "The greeting chirp (%.1f ms), %d chirps each: wake-ups of all threads (those of\n"
        "the same redraw without a chirp taken off) and CPU while it sounds\n",
        kChirpSeconds * 1000, rounds);
    const std::vector<int> widths = {44, 18, 18};
    std::puts(tableRow({"", "wake-ups", "% of a core"}, widths).c_str());
    ChirpUse none, alsa;
    for (auto& [options, use] : {std::pair{&silent, &none}, std::pair{&sound, &alsa}}) {
        PtySession t(*options);
        Learnt l;
        if (!toResult(t, l) || !measureUse(t, l, rounds, *use)) {
            std::fprintf(stderr, "a screen did not show\n");
            return 2;
        }
    }
    std::puts(
        tableRow({"no sound device", range(none.wakeUps, 0), range(none.cpuPercent, 3)}, widths)
            .c_str());
    std::puts(tableRow({"ALSA file plugin (" + std::to_string(period) + "-frame periods at " +
                            std::to_string(rate) + " Hz)",
                        range(alsa.wakeUps, 0), range(alsa.cpuPercent, 3)},
                       widths)
                  .c_str());
    const double wakeNone = summarise(none.wakeUps).median;
    const double wakeAlsa = summarise(alsa.wakeUps).median;
    const bool wakeMet = wakeNone <= 6 && wakeAlsa <= std::ceil(periods);
    missed += wakeMet ? 0 : 1;
    figure("wake-ups of all threads per chirp, no sound device / ALSA",
           fixed(wakeNone, 0) + " / " + fixed(wakeAlsa, 0) + " (" + fixed(periods, 1) +
               " periods of the device)",
           "≤ 6 / ≤ one per period (" + fixed(std::ceil(periods), 0) + ")", wakeMet);
    const double cpuNone = summarise(none.cpuPercent).median;
    const bool cpuMet = cpuNone <= 0.1;
    missed += cpuMet ? 0 : 1;
    figure("CPU while a chirp sounds, no sound device",
           fixed(cpuNone, 2) + " % of a core (ALSA " + fixed(summarise(alsa.cpuPercent).median, 2) +
               " %)",
           "≤ 0.1 %", cpuMet);

    std::printf(
        "\nThe complete result screen to the chirp's first sample heard, ms, at the latest (the\n"
        "file plugin writes a period out once a buffer has followed it: the moment the first "
        "sound\n"
        "reached the file, less the rest of its period), and to its reaching the file; the silent\n"
        "samples of the run before the chirp and inside it; %d chirps each (goal: heard within "
        "one\n"
        "sub-tick, %.3f ms; no silence)\n",
        rounds, kSubTickMs);
    const std::vector<int> w2 = {16, 10, 9, 9, 10, 8, 8, 7};
    std::puts(tableRow({"", "heard p50", "p99", "max", "file p50", "before", "inside", "wrong"}, w2)
                  .c_str());
    for (const int cpu : {0, -1}) {
        std::unique_ptr<PtySession> t = startOn(sound, cpu);
        Learnt l;
        ToneTiming timing;
        const bool done =
            toResult(*t, l) && measureTiming(*t, l, wav, rate, period, rounds, timing);
        pinBench(-1);
        if (!done || timing.heardMs.empty()) {
            std::fprintf(stderr, "no chirp came\n");
            return 2;
        }
        const Summary s = summarise(timing.heardMs);
        const std::string where = cpu < 0 ? "all processors" : "one processor";
        std::puts(
            tableRow(
                {where, fixed(s.median, 3), fixed(s.p99, 3), fixed(s.max, 3),
                 fixed(summarise(timing.fileMs).median, 3), std::to_string(timing.silentBefore),
                 std::to_string(timing.silentInside), std::to_string(timing.wrongLength)},
                w2)
                .c_str());
        const bool met = std::abs(s.median) <= kSubTickMs && timing.silentBefore == 0 &&
                         timing.silentInside == 0 && timing.wrongLength == 0 &&
                         timing.heardMs.size() == timing.chirps;
        missed += met ? 0 : 1;
        figure("screen to first tone sample heard, " + where + ", p50/p99 ms",
               fixed(s.median, 3) + " / " + fixed(s.p99, 3) + ", " +
                   std::to_string(timing.silentBefore) + " silent samples before, " +
                   std::to_string(timing.silentInside) + " inside, " +
                   std::to_string(timing.wrongLength) + " chirps of a wrong length",
               "p50 within " + fixed(kSubTickMs, 2) + ", 0 silent, 0 wrong", met);
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return missed == 0 ? 0 : 1;
}
