// The default sound device through ALSA.

#include <alsa/asoundlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/core/audio_output.h"

namespace yagi {

namespace {

constexpr unsigned kWantedRate = 48000;
constexpr snd_pcm_uframes_t kWantedPeriod = 480;  // 10 ms at 48 kHz
constexpr snd_pcm_uframes_t kWantedPeriods = 3;

// ALSA reports its failures on standard error, which is the terminal here.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct AlsaOutput : AudioOutput {
    snd_pcm_t* pcm = nullptr;
    std::uint32_t rate = kWantedRate;
    std::size_t period = kWantedPeriod;
    std::size_t buffer = kWantedPeriod * kWantedPeriods;

    ~AlsaOutput() override {
        if (pcm != nullptr) snd_pcm_close(pcm);
    }
    std::uint32_t sampleRate() const override { return rate; }
    std::size_t periodFrames() const override { return period; }
    std::size_t bufferFrames() const override { return buffer; }

    bool write(std::span<const std::int16_t> samples) override {
        const std::int16_t* p = samples.data();
        auto left = static_cast<snd_pcm_uframes_t>(samples.size());
        while (left > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, p, left);
            if (n < 0) {
                // An underrun or a suspend is recovered; anything else ends this device.
                if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return false;
                continue;
            }
            p += n;
            left -= static_cast<snd_pcm_uframes_t>(n);
        }
        return true;
    }
    void drain() override {
        snd_pcm_drain(pcm);
        snd_pcm_prepare(pcm);
    }
    void drop() override {
        snd_pcm_drop(pcm);
        snd_pcm_prepare(pcm);
    }
};

bool configure(AlsaOutput& out) {
    snd_pcm_t* pcm = out.pcm;
    snd_pcm_hw_params_t* hw = nullptr;
    if (snd_pcm_hw_params_malloc(&hw) < 0) return false;
    unsigned rate = kWantedRate;
    snd_pcm_uframes_t period = kWantedPeriod;
    snd_pcm_uframes_t buffer = kWantedPeriod * kWantedPeriods;
    int dir = 0;
    bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0 &&
              snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
              snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) >= 0 &&
              snd_pcm_hw_params_set_channels(pcm, hw, 1) >= 0 &&
              snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) >= 0 &&
              snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir) >= 0 &&
              snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) >= 0 &&
              snd_pcm_hw_params(pcm, hw) >= 0;
    if (ok) {
        snd_pcm_hw_params_get_period_size(hw, &period, &dir);
        snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    }
    snd_pcm_hw_params_free(hw);
    if (!ok || rate == 0 || period == 0) return false;

    snd_pcm_sw_params_t* sw = nullptr;
    if (snd_pcm_sw_params_malloc(&sw) < 0) return false;
    // Playback starts with the first period written, so a tone is heard as soon as possible.
    ok = snd_pcm_sw_params_current(pcm, sw) >= 0 &&
         snd_pcm_sw_params_set_start_threshold(pcm, sw, period) >= 0 &&
         snd_pcm_sw_params_set_avail_min(pcm, sw, period) >= 0 && snd_pcm_sw_params(pcm, sw) >= 0;
    snd_pcm_sw_params_free(sw);
    out.rate = rate;
    out.period = period;
    out.buffer = buffer;
    return ok && snd_pcm_prepare(pcm) >= 0;
}

// The library reads its configuration to the end, however long: a configuration that is a
// device (/dev/zero) or a FIFO would keep it reading or waiting for ever. The files it reads
// first, the ones ALSA_CONFIG_PATH names or the system's, and the user's and system's own
// settings that those load, must be regular files of a sensible size, or missing.
constexpr off_t kLargestConfig = 1 << 20;

bool sensibleConfigFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return true;  // missing: the library skips it
    return S_ISREG(st.st_mode) && st.st_size <= kLargestConfig;
}

bool configurationIsSensible() {
    std::string paths;
    if (const char* p = std::getenv("ALSA_CONFIG_PATH"); p != nullptr && *p != '\0') {
        paths = p;
    } else {
        paths = "/usr/share/alsa/alsa.conf";
    }
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (home != nullptr) paths += std::string(":") + home + "/.asoundrc";
    if (xdg != nullptr && *xdg != '\0') {
        paths += std::string(":") + xdg + "/alsa/asoundrc";
    } else if (home != nullptr) {
        paths += std::string(":") + home + "/.config/alsa/asoundrc";
    }
    paths += ":/etc/asound.conf";
    std::string_view rest = paths;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view path = rest.substr(0, colon);
        if (!path.empty() && !sensibleConfigFile(std::string(path))) return false;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return true;
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
// The sound libraries (and the sound server's client library that ALSA may load) are not built
// for the thread sanitizer, which cannot see how they synchronise their own threads.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libpulsecommon\nrace:libpulse.so\nrace:libasound.so\n";
}
#endif

std::unique_ptr<AudioOutput> openDefaultAudio() {
    if (!configurationIsSensible()) return nullptr;
    snd_lib_error_set_handler(quietAlsa);
    auto out = std::make_unique<AlsaOutput>();
    // Opened without blocking, so that a busy device is a failure rather than a wait.
    if (snd_pcm_open(&out->pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        out->pcm = nullptr;
        return nullptr;
    }
    if (snd_pcm_nonblock(out->pcm, 0) < 0 || !configure(*out)) return nullptr;
    return out;
}

}  // namespace yagi
