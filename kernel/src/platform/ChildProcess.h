#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {

// A private directory "<prefix>-<pid>-XXXXXX" made by mkdtemp below the system's temporary
// directory ($TMPDIR, else /tmp), removed with everything in it when the object goes. It holds
// an flock on itself while it lives, so that one left by a killed process is known: the first
// directory of a prefix made in a process removes those of that prefix whose lock is free and
// whose process is gone (of this user only, real directories only).
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const boost::filesystem::path& path() const { return path_; }

private:
    boost::filesystem::path path_;
    int lock_ = -1;
};

// Removes the directories "<prefix>-<pid>-XXXXXX" in base that a killed process left: those of
// this user whose flock can be had and whose pid is no live process. Returns how many went.
int removeAbandonedTemporaryDirectories(const boost::filesystem::path& base, const std::string& prefix);

// Full path of an executable: name as given when it holds a '/', else the
// first match on PATH; empty when there is none.
std::string findProgram(const std::string& name);

// What is kept of a helper's output: its last 64 KiB (a program that prints without end must
// not fill the memory); dropped text is marked by a leading "...".
constexpr std::size_t kKeptOutputBytes = 64 * 1024;

struct ProcessResult {
    int exitCode = -1;        // valid when the program exited by itself
    int signal = 0;           // the signal that ended it, 0 when none
    bool timedOut = false;    // stopped by us at the time limit
    bool interrupted = false; // stopped by us because this process was asked to stop
    std::string output;       // standard output and standard error, interleaved; the last kKeptOutputBytes
};

// Starts program (a full path) with args, without a shell, in directory,
// stdin from /dev/null, both output streams captured; past timeLimit, or as
// soon as a signal asked this process to stop (platform/Interruption.h), the
// program and its process group are killed. Throws std::runtime_error when it
// cannot be started.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const boost::filesystem::path& directory, std::chrono::milliseconds timeLimit);

// How far a helper process may go: its address space (0: no limit) and its
// running time.
struct ProcessLimits {
    std::uint64_t memoryBytes = 0;
    std::chrono::milliseconds time{600000};
};

// The address space a helper gets: limits.memoryBytes, or this process's own
// tighter limit, which the helper inherits; 0 for none.
std::uint64_t effectiveMemoryLimit(const ProcessLimits& limits);

// The mesher helper, vanto-mesher beside the running executable; empty when
// it is not there.
std::string helperProgram();

// Starts the mesher helper with args like runProcess. The helper limits its
// own address space to limits.memoryBytes, dies with the calling thread
// (PR_SET_PDEATHSIG), and refuses to start once that thread is gone; it is a
// fresh program, not a fork of this multi-threaded one. Throws
// std::runtime_error when the helper is missing or cannot be started.
ProcessResult runHelper(const std::vector<std::string>& args, const boost::filesystem::path& directory,
                        const ProcessLimits& limits);

// Exit codes of the helper for the failures it knows.
constexpr int kHelperUsage = 120;
constexpr int kHelperParentGone = 121;
constexpr int kHelperOutOfMemory = 122;
constexpr int kHelperCannotStart = 123;

} // namespace platform
