#include "check/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace yagi {

namespace fs = std::filesystem;

std::string writeFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wbe");  // not left open in a solver started beside
    if (file == nullptr) return std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return std::strerror(writeError);
    if (!closed) return std::strerror(errno);
    return "";
}

std::string outputPathProblem(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return "it is not a regular file";
        if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
        return "";
    }
    if (errno != ENOENT) return std::strerror(errno);
    const fs::path folder = fs::path(path).parent_path();
    const std::string dir = folder.empty() ? "." : folder.string();
    if (stat(dir.c_str(), &info) != 0) return "its folder: " + std::string(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return "its folder is not a folder";
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return "its folder: " + std::string(std::strerror(errno));
    return "";
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    const fs::path left = fs::weakly_canonical(a, error);
    if (error) return a == b;
    const fs::path right = fs::weakly_canonical(b, error);
    if (error) return a == b;
    if (left == right) return true;
    return fs::exists(left, error) && fs::exists(right, error) &&
           fs::equivalent(left, right, error);
}

}  // namespace yagi
