// Whether ALSA's configuration can be read to its end in bounded time and memory. The library
// reads every configuration file to its end, however long, and follows the files that it
// includes (`<file>`, `<confdir:file>`, relative names through `<searchdir:dir>`) and the files
// and folders its load hooks name: a FIFO or a device (/dev/zero) reached any of these ways keeps
// it waiting or reading for ever. The check follows the same ways, through the file system given
// to it, and refuses any that reaches something other than a plain file of a sensible size, a
// loop, or more files, depth, bytes or names looked up than a sound configuration has.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yagi {

enum class ConfigFileKind { Missing, Plain, Folder, Other };

struct ConfigFileLook {
    ConfigFileKind kind = ConfigFileKind::Missing;
    std::uint64_t size = 0;
    // Where the file is (device and inode): the same file reached by two names is one.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

struct ConfigFolderEntry {
    std::string name;
    bool folder = false;  // as the folder's listing tells it, without following a link
};

// The file system as the check sees it. look follows links; read gives a plain file's text,
// at most limit + 1 bytes, or nothing when the path is no longer a plain file.
struct ConfigFiles {
    std::function<ConfigFileLook(const std::string& path)> look;
    std::function<std::optional<std::string>(const std::string& path, std::size_t limit)> read;
    std::function<std::vector<ConfigFolderEntry>(const std::string& path)> list;
};

// Where the library starts reading.
struct AlsaConfigPlaces {
    std::vector<std::string> topFiles;   // read first, in order
    std::vector<std::string> hookFiles;  // loaded by the standard hooks; "a|||b": the first found
    std::string topDir;                  // the folder of confdir: and searchdir:
    std::string home;                    // for names beginning with ~/
};

// The places from the environment, as the library finds them: ALSA_CONFIG_PATH or the top
// folder's alsa.conf (ALSA_CONFIG_DIR), the standard configuration's hook files, the user's own.
AlsaConfigPlaces alsaConfigPlaces(const std::function<const char*(const char*)>& environment,
                                  const std::string& home);

struct AlsaConfigLimits {
    std::uint64_t largestFile = 1 << 20;
    std::uint64_t totalBytes = 4 << 20;
    int files = 256;
    int depth = 16;    // files open at once through includes
    int looks = 4096;  // names looked up, found or not
    // compounds and arrays within each other (each part of a dotted key counts as one): the
    // library reads, and deletes, each level with a call of its own, so tens of thousands of
    // levels run its thread out of stack
    int nesting = 1000;
};

bool alsaConfigurationIsSafe(const AlsaConfigPlaces& places, const ConfigFiles& files,
                             const AlsaConfigLimits& limits = {});

}  // namespace yagi
