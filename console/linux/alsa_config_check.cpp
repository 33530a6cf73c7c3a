#include "console/linux/alsa_config_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>

namespace yagi {

namespace {

constexpr const char* kDefaultTopDir = "/usr/share/alsa";
constexpr std::size_t kLongestTopDir = 4096;  // the library's PATH_MAX
constexpr int kEnd = -1;
constexpr int kRefused = -2;

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// One file being read, with the folders its <searchdir:...> lines added.
struct Source {
    std::string text;
    std::size_t at = 0;
    std::vector<std::string> searchDirs;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Reads the configuration as the library's parser does, one character stream over the file and
// the files it includes (an included file's end continues the file that included it, as in the
// library, even in the middle of a word or a comment), and collects the other files it loads:
// the names listed in a `files [ ... ]` array (a load hook's) and the `file` of a compound that
// also has a `name` (the refer function's, and a device's definition looked up in a file).
struct Checker {
    const AlsaConfigPlaces& places;
    const ConfigFiles& fs;
    const AlsaConfigLimits& limits;
    int filesRead = 0;
    std::uint64_t bytesRead = 0;
    std::vector<std::string> hookFiles;
    std::vector<Source> open;  // the file read now last
    int pending = kEnd;        // a character given back
    int looks = 0;

    // A name looked up; past the limit, as something that cannot be read.
    ConfigFileLook lookUp(const std::string& path) {
        if (++looks > limits.looks) return ConfigFileLook{ConfigFileKind::Other, 0, 0, 0};
        return fs.look(path);
    }

    std::string withHome(const std::string& name) const {
        return startsWith(name, "~/") ? places.home + "/" + name.substr(2) : name;
    }

    // A file about to be read: a plain file within the limits, then its text.
    bool take(const std::string& path, const ConfigFileLook& look, std::string& text) {
        if (look.kind != ConfigFileKind::Plain || look.size > limits.largestFile) return false;
        if (++filesRead > limits.files) return false;
        std::optional<std::string> read = fs.read(path, limits.largestFile);
        if (!read || read->size() > limits.largestFile) return false;
        bytesRead += read->size();
        if (bytesRead > limits.totalBytes) return false;
        text = std::move(*read);
        return true;
    }

    int get() {
        if (pending != kEnd) return std::exchange(pending, kEnd);
        while (!open.empty()) {
            Source& s = open.back();
            if (s.at < s.text.size()) return static_cast<unsigned char>(s.text[s.at++]);
            if (open.size() == 1) return kEnd;
            open.pop_back();
        }
        return kEnd;
    }

    // After a backslash in a quoted string or an include's name.
    int escaped() {
        const int c = get();
        switch (c) {
            case 'n':
                return '\n';
            case 't':
                return '\t';
            case 'v':
                return '\v';
            case 'b':
                return '\b';
            case 'r':
                return '\r';
            case 'f':
                return '\f';
            case 'x': {
                // Two hexadecimal digits. Some versions of the library count a to f from 0;
                // read as meant, the name can only be refused more often.
                int value = 0;
                for (int i = 0; i < 2; ++i) {
                    const int h = get();
                    const char* digits = "0123456789abcdef";
                    const char* found = h > 0 ? std::strchr(digits, h | 0x20) : nullptr;
                    if (found != nullptr && *found != '\0')
                        value = value * 16 + static_cast<int>(found - digits);
                }
                return value;
            }
            default:
                if (c < '0' || c > '7') return c;
                int value = c - '0';
                for (int i = 1; i < 3; ++i) {
                    const int d = get();
                    if (d < '0' || d > '7') {
                        pending = d;
                        break;
                    }
                    value = value * 8 + d - '0';
                }
                return value;
        }
    }

    // Up to the closing delimiter; false when the text ends first (the library stops there).
    bool delimited(int delimiter, std::string& out) {
        for (;;) {
            int c = get();
            if (c < 0) return false;
            if (c == '\\') {
                c = escaped();
                if (c < 0) return false;
                if (c == '\n') continue;  // a line continued
            } else if (c == delimiter) {
                return true;
            }
            out += static_cast<char>(c);
        }
    }

    // A word without quotes. It also ends before '<', where the library, after a key's '.' or
    // an operation's sign, would take what follows as an include.
    std::string bareWord() {
        std::string out;
        for (;;) {
            const int c = get();
            if (c < 0) return out;
            if (std::strchr(" \f\t\n\r=,;{}[]'\"\\#<", c) != nullptr) {
                pending = c;
                return out;
            }
            out += static_cast<char>(c);
        }
    }

    bool include() {
        std::string name;
        if (!delimited('>', name)) return true;
        if (startsWith(name, "searchdir:")) {
            const std::string dir = places.topDir + "/" + name.substr(10);
            const ConfigFileKind kind = lookUp(dir).kind;
            if (kind == ConfigFileKind::Folder) open.back().searchDirs.push_back(dir);
            return looks <= limits.looks;
        }
        std::string path;
        ConfigFileLook look;
        if (startsWith(name, "confdir:")) {
            path = places.topDir + "/" + name.substr(8);
            look = lookUp(path);
        } else if (startsWith(name, "/")) {
            path = name;
            look = lookUp(path);
        } else {
            // A relative name is looked for in the search folders of the file read now, then
            // of the files that included it.
            for (auto s = open.rbegin(); s != open.rend() && look.kind == ConfigFileKind::Missing;
                 ++s) {
                for (const std::string& dir : s->searchDirs) {
                    path = dir + "/" + name;
                    look = lookUp(path);
                    if (look.kind != ConfigFileKind::Missing) break;
                }
            }
        }
        // A missing file ends the library's reading with an error; a folder reads as empty.
        if (look.kind == ConfigFileKind::Missing || look.kind == ConfigFileKind::Folder) {
            return looks <= limits.looks;
        }
        for (const Source& s : open) {
            if (s.device == look.device && s.inode == look.inode) return false;  // a loop
        }
        if (static_cast<int>(open.size()) >= limits.depth) return false;
        Source next;
        if (!take(path, look, next.text)) return false;
        next.device = look.device;
        next.inode = look.inode;
        open.push_back(std::move(next));
        return true;
    }

    // The next character that begins a token, past blanks, comments and includes.
    int tokenStart() {
        for (;;) {
            const int c = get();
            if (c == '<') {
                if (!include()) return kRefused;
            } else if (c == '#') {
                int d = get();
                while (d >= 0 && d != '\n') d = get();
                if (d < 0) return d;
            } else if (c < 0 || std::strchr(" \f\t\n\r", c) == nullptr) {
                return c;
            }
        }
    }

    // A compound ({ }) or array ([ ]) being read, with what the check needs of its keys.
    struct Frame {
        bool array = false;
        bool hookList = false;  // `files [ ... ]`: the files a load hook reads
        bool expectKey = true;
        std::string key;
        int level = 0;       // compounds around it, a dotted key's parts counted as compounds
        int keyDots = 0;     // `a.b.c` is compound a holding compound b holding c
        bool named = false;  // it has a `name`: with a `file`, it loads that file (refer)
        std::vector<std::string> fileValues;
    };

    // The last part of a key, without its operation's sign: `pcm.!file` is `file`.
    static std::string keyOf(std::string_view word) {
        const std::size_t dot = word.rfind('.');
        if (dot != std::string_view::npos) word.remove_prefix(dot + 1);
        if (!word.empty() && std::strchr("+-?!", word.front()) != nullptr) word.remove_prefix(1);
        return std::string(word);
    }

    void noteFileToLoad(const std::string& name) {
        if (static_cast<int>(hookFiles.size()) <= limits.files) hookFiles.push_back(name);
    }

    bool scan(const std::string& path, const ConfigFileLook& look) {
        Source first;
        if (!take(path, look, first.text)) return false;
        first.device = look.device;
        first.inode = look.inode;
        open.clear();
        open.push_back(std::move(first));
        pending = kEnd;
        std::vector<Frame> frames(1);
        for (;;) {
            const int c = tokenStart();
            if (c == kRefused) return false;
            if (c == kEnd) return true;
            Frame& f = frames.back();
            std::string word;
            switch (c) {
                case '{':
                case '[': {
                    Frame inner;
                    inner.level = f.level + 1 + (f.array ? 0 : f.keyDots);
                    if (inner.level > limits.nesting) return false;
                    inner.array = c == '[';
                    inner.hookList = inner.array && !f.array && f.key == "files";
                    if (!f.array && f.key == "name") f.named = true;
                    frames.push_back(std::move(inner));
                    continue;
                }
                case '}':
                case ']':
                    if (frames.size() > 1) {
                        if (frames.back().named) {
                            for (const std::string& file : frames.back().fileValues) {
                                noteFileToLoad(file);
                            }
                        }
                        frames.pop_back();
                    }
                    frames.back().expectKey = true;
                    continue;
                case '=':
                    continue;
                case ',':
                case ';':
                case '\\':
                    f.expectKey = true;
                    continue;
                case '"':
                case '\'':
                    if (!delimited(c, word)) return true;
                    break;
                default:
                    pending = c;
                    word = bareWord();
                    break;
            }
            if (f.array) {
                if (f.hookList) noteFileToLoad(word);
            } else if (f.expectKey) {
                f.keyDots = static_cast<int>(std::count(word.begin(), word.end(), '.'));
                if (f.level + f.keyDots > limits.nesting) return false;
                f.key = keyOf(word);
                f.expectKey = false;
            } else {
                if (f.key == "file") f.fileValues.push_back(word);
                if (f.key == "name") f.named = true;
                f.expectKey = true;
            }
        }
    }

    // A file or folder a load hook names ("a|||b": the first one found).
    bool loadHook(const std::string& names) {
        std::string_view rest = names;
        for (;;) {
            const std::size_t bar = rest.find("|||");
            const std::string path = withHome(std::string(rest.substr(0, bar)));
            const ConfigFileLook look = lookUp(path);
            if (look.kind == ConfigFileKind::Plain) return scan(path, look);
            if (look.kind == ConfigFileKind::Other) return false;
            if (look.kind == ConfigFileKind::Folder) {
                // Its entries whose names end in .conf, but folders, are read as files.
                for (const ConfigFolderEntry& e : fs.list(path)) {
                    if (e.folder || e.name.size() <= 5 || !endsWith(e.name, ".conf")) continue;
                    const std::string entry = path + "/" + e.name;
                    const ConfigFileLook l = lookUp(entry);
                    if (l.kind == ConfigFileKind::Other) return false;
                    if (l.kind == ConfigFileKind::Plain && !scan(entry, l)) return false;
                }
                return true;
            }
            if (bar == std::string_view::npos) return true;
            rest = rest.substr(bar + 3);
        }
    }

    bool run() {
        for (const std::string& name : places.topFiles) {
            const std::string path = withHome(name);
            const ConfigFileLook look = lookUp(path);
            if (look.kind == ConfigFileKind::Other) return false;
            if (look.kind == ConfigFileKind::Plain && !scan(path, look)) return false;
        }
        std::vector<std::string> hooks = places.hookFiles;
        hooks.insert(hooks.end(), hookFiles.begin(), hookFiles.end());
        hookFiles.clear();
        std::set<std::string> done;
        for (std::size_t i = 0; i < hooks.size(); ++i) {
            if (static_cast<int>(i) > limits.files) return false;
            if (!done.insert(hooks[i]).second) continue;
            if (!loadHook(hooks[i])) return false;
            // What the files just read name is loaded after them.
            hooks.insert(hooks.end(), hookFiles.begin(), hookFiles.end());
            hookFiles.clear();
        }
        return true;
    }
};

}  // namespace

AlsaConfigPlaces alsaConfigPlaces(const std::function<const char*(const char*)>& environment,
                                  const std::string& home) {
    AlsaConfigPlaces places;
    places.home = home;
    const char* dir = environment("ALSA_CONFIG_DIR");
    places.topDir =
        dir != nullptr && *dir == '/' && std::strlen(dir) < kLongestTopDir ? dir : kDefaultTopDir;
    const char* path = environment("ALSA_CONFIG_PATH");
    if (path != nullptr && *path != '\0') {
        std::string_view rest = path;
        while (!rest.empty()) {
            const std::size_t cut = rest.find_first_of(": ");
            if (cut != 0) places.topFiles.emplace_back(rest.substr(0, cut));
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        }
    } else {
        places.topFiles.push_back(places.topDir + "/alsa.conf");
    }
    // What the standard alsa.conf loads through its hooks, also when another configuration is
    // read in its place, and the cards' aliases that opening the default device loads.
    places.hookFiles = {"/var/lib/alsa/conf.d", "/usr/etc/alsa/conf.d", "/etc/alsa/conf.d",
                        "/etc/asound.conf|||/usr/etc/asound.conf", "~/.asoundrc"};
    const char* xdg = environment("XDG_CONFIG_HOME");
    places.hookFiles.push_back(xdg != nullptr && *xdg != '\0' ? std::string(xdg) + "/alsa/asoundrc"
                                                              : "~/.config/alsa/asoundrc");
    places.hookFiles.push_back(places.topDir + "/cards/aliases.conf");
    return places;
}

bool alsaConfigurationIsSafe(const AlsaConfigPlaces& places, const ConfigFiles& files,
                             const AlsaConfigLimits& limits) {
    Checker checker{places, files, limits, 0, 0, {}, {}, kEnd, 0};
    return checker.run();
}

}  // namespace yagi
