// Any text as ALSA configuration files, read by the configuration check: it always ends, within
// its limits, and an include of /dev/zero at the start of the user's settings is always refused
// whatever follows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/linux/alsa_config_check.h"

namespace yagi {

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The input, cut at each NUL byte, gives the user's settings and three files they may reach.
const char* const kNames[] = {"/home/u/.asoundrc", "/etc/a.conf", "/etc/b.conf", "/etc/c.conf"};

ConfigFiles filesOf(const std::map<std::string, std::string>& plain) {
    return ConfigFiles{
        [&plain](const std::string& path) {
            ConfigFileLook look;
            look.inode = std::hash<std::string>{}(path);
            if (auto f = plain.find(path); f != plain.end()) {
                look.kind = ConfigFileKind::Plain;
                look.size = f->second.size();
            } else if (path == "/dev/zero" || path == "/tmp/fifo") {
                look.kind = ConfigFileKind::Other;
            } else if (path == "/etc" || path == "/usr/share/alsa/pcm") {
                look.kind = ConfigFileKind::Folder;
            }
            return look;
        },
        [&plain](const std::string& path, std::size_t) -> std::optional<std::string> {
            auto f = plain.find(path);
            if (f == plain.end()) return std::nullopt;
            return f->second;
        },
        [](const std::string& path) {
            std::vector<ConfigFolderEntry> entries;
            if (path == "/etc") entries = {{"a.conf", false}, {"b.conf", false}, {"c.conf", false}};
            return entries;
        }};
}

}  // namespace

}  // namespace yagi

using namespace yagi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> plain = {{"/usr/share/alsa/alsa.conf", ""}};
    std::size_t at = 0;
    for (const char* name : kNames) {
        const std::size_t cut = std::min(input.find('\0', at), input.size());
        plain[name] = input.substr(at, cut - at);
        at = std::min(cut + 1, input.size());
    }
    AlsaConfigPlaces places =
        alsaConfigPlaces([](const char*) -> const char* { return nullptr; }, "/home/u");
    places.hookFiles.push_back("/etc");
    AlsaConfigLimits small;
    small.files = 32;
    small.looks = 256;
    alsaConfigurationIsSafe(places, filesOf(plain), small);
    plain["/home/u/.asoundrc"] = "</dev/zero>" + plain["/home/u/.asoundrc"];
    require(!alsaConfigurationIsSafe(places, filesOf(plain), small));
    return 0;
}
