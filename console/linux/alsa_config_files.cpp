/*
 * Answers the configuration check's questions about paths with POSIX calls, keeping no state
 * between them, so a name may change between lookAt and readPlainFile.
 */
#include "console/linux/alsa_config_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace yagi {

namespace {

ConfigFileLook lookAt(const std::string& path) {
    struct stat st {};
    ConfigFileLook look;
    // A failed stat of any cause, such as a refused permission, leaves the kind Missing.
    if (stat(path.c_str(), &st) != 0) return look;
    look.kind = S_ISREG(st.st_mode)   ? ConfigFileKind::Plain
                : S_ISDIR(st.st_mode) ? ConfigFileKind::Folder
                                      : ConfigFileKind::Other;
    look.size = static_cast<std::uint64_t>(st.st_size);
    look.device = st.st_dev;
    look.inode = st.st_ino;
    return look;
}

std::optional<std::string> readPlainFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps the open from waiting for a writer should the name now be a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::string();  // what the library cannot open, it does not read
    struct stat st {};
    std::optional<std::string> text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        char buffer[8192];
        // Reading passes the limit before it stops, so the caller can tell a longer file from one
        // of exactly the limit.
        while (text->size() <= limit) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text->append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return text;
}

std::vector<ConfigFolderEntry> listFolder(const std::string& path) {
    std::vector<ConfigFolderEntry> entries;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return entries;
    while (const dirent* e = readdir(dir)) {
        // A link to a folder is not DT_DIR; loadHook looks such entries up again.
        entries.push_back({e->d_name, e->d_type == DT_DIR});
    }
    closedir(dir);
    return entries;
}

}  // namespace

ConfigFiles systemConfigFiles() {
    return ConfigFiles{lookAt, readPlainFile, listFolder};
}

}  // namespace yagi
