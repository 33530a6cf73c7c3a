#pragma once

#include <functional>
#include <string>
#include <vector>

namespace yagi {

// Runs yagi-check (or another program) as a child with the given arguments and environment
// additions, and gives back what it wrote and its exit status.
struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// inChild runs in the child just before the program is started: what the program inherits
// (its limits, its signals' actions and mask) is set there, as a shell's ulimit or trap would.
// A child that cannot be made gives status -1 and why on err.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {},
                         const std::string& input = "", const std::function<void()>& inChild = {});

ProcessResult runCheck(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment = {});

// yagi-check run with args and --json; the values of the python expressions (over the parsed
// report d), NAN for null. The run must end 0.
std::vector<double> jsonFigures(const std::vector<std::string>& args,
                                const std::string& expressions);

// python3 run on a script with the text on standard input; its output, or "status N: err".
std::string python(const std::string& script, const std::string& input);

// A fresh private folder for one test, removed at the end.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

bool fileExists(const std::string& path);
// Writes a shell script named nec2c into folder and gives the PATH that finds it first.
std::string fakeSolverPath(const std::string& folder, const std::string& script);
std::string readText(const std::string& path);

}  // namespace yagi
