#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {

// A private directory made by mkdtemp below the system's temporary directory,
// removed with everything in it when the object goes.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const boost::filesystem::path& path() const { return path_; }

private:
    boost::filesystem::path path_;
};

// Full path of an executable: name as given when it holds a '/', else the
// first match on PATH; empty when there is none.
std::string findProgram(const std::string& name);

struct ProcessResult {
    int exitCode = -1;     // valid when the program exited by itself
    int signal = 0;        // the signal that ended it, 0 when none
    bool timedOut = false; // stopped by us at the time limit
    std::string output;    // standard output and standard error, interleaved
};

// Starts program (a full path) with args, without a shell, in directory,
// stdin from /dev/null, both output streams captured; past timeLimit the
// program and its process group are killed. Throws std::runtime_error when it
// cannot be started.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const boost::filesystem::path& directory, std::chrono::milliseconds timeLimit);

struct ContainedResult {
    bool completed = false; // work returned normally in the child
    std::string payload;    // what work returned
    std::string failure;    // the exception text, or how the child ended
    std::string output;     // what the child printed on stdout and stderr
};

// Runs work in a forked child whose stdout and stderr go to a pipe, so a
// library's console output, global state and leaks end with the child and
// leave the rest of the process alone. work must not take locks that other
// threads may hold (no logging, no archive lock).
ContainedResult runContained(const std::function<std::string()>& work);

} // namespace platform
