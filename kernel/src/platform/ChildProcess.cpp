/*
 * Starts child processes, collects their output under a time limit, and manages temporary
 * directories that outlive neither their owner nor, for long, a crash. runHelper finds the helper
 * beside the running program and passes it to runProcess, which spawns it, drains its pipe and
 * then reaps it. A TemporaryDirectory carries its owner's pid in its name and holds a lock; a
 * later process uses both to tell abandoned directories from live ones.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

#include "platform/Interruption.h"

extern char** environ;

namespace platform {

namespace {

std::string errnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Owns both ends of a pipe. Closing sets the descriptor to -1, so an end closed early is not
// closed again by the destructor.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe()
    {
        // Close-on-exec keeps the ends out of other programs started at the same time; an
        // inherited write end would hold back the end of file.
        if (::pipe2(fd, O_CLOEXEC) != 0) {
            throw std::runtime_error(errnoText("Cannot create a pipe", errno));
        }
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (fd[0] >= 0) {
            ::close(fd[0]);
            fd[0] = -1;
        }
    }
    void closeWrite()
    {
        if (fd[1] >= 0) {
            ::close(fd[1]);
            fd[1] = -1;
        }
    }
};

// Tells why reading ended; runProcess turns the last two into timedOut and interrupted.
enum class Drained { finished, deadline, interrupted };

// Reads fd until end of file into output, keeping its last kKeptOutputBytes; stops early at the
// deadline or when a signal asked this process to stop.
Drained drain(int fd, std::string& output, std::chrono::steady_clock::time_point deadline)
{
    // The handler may run on any thread, so the poll here wakes up often to look at the note.
    constexpr long long kSliceMs = 50;
    char buffer[65536];
    bool dropped = false;
    // Every normal way out passes through here, so the output is cut to its limit and marked with
    // dots when something was lost.
    const auto finish = [&](Drained how) {
        if (output.size() > kKeptOutputBytes) {
            output.erase(0, output.size() - kKeptOutputBytes);
            dropped = true;
        }
        if (dropped) {
            output.insert(0, "...");
        }
        return how;
    };
    for (;;) {
        if (notedInterruption() != 0) {
            return finish(Drained::interrupted);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remaining time is cut to whole milliseconds, so less than one counts as over.
        if (left.count() <= 0) {
            return finish(Drained::deadline);
        }
        pollfd source{fd, POLLIN, 0};
        // Waits for the shorter of the two times: 50 ms when 3000 are left, 20 ms when 20 are
        // left.
        const int ready = ::poll(&source, 1, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(errnoText("Cannot wait for a child process", errno));
        }
        if (ready == 0) {
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
            // Trimming starts only at twice the limit, so the costly move of the kept bytes
            // happens once per many reads instead of after each one.
            if (output.size() > 2 * kKeptOutputBytes) {
                output.erase(0, output.size() - kKeptOutputBytes);
                dropped = true;
            }
        } else if (n == 0 || errno != EINTR) {
            return finish(Drained::finished);
        }
    }
}

// Reaps the child, trying again when a signal interrupts the wait.
int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return 0;
        }
    }
    return status;
}

} // namespace

namespace {

boost::filesystem::path temporaryBase()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one.
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

// The pid in "<prefix>-<pid>-XXXXXX", 0 when the name is not of that form.
pid_t ownerOf(const std::string& name, const std::string& prefix)
{
    const std::string head = prefix + "-";
    constexpr std::size_t kSuffix = 7; // "-XXXXXX"
    // The length test leaves room for at least one digit. For prefix mesh and name
    // mesh-123-AbCdEf, the head takes 5 characters and the suffix 7, which leaves 123.
    if (name.size() <= head.size() + kSuffix || name.compare(0, head.size(), head) != 0 ||
        name[name.size() - kSuffix] != '-') {
        return 0;
    }
    const std::string digits = name.substr(head.size(), name.size() - kSuffix - head.size());
    // Nine digits at most keep the number below 2147483647, so neither stol nor the cast can
    // overflow.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(digits));
}

// Signal 0 only tests for existence. An error such as EPERM means the process exists under another
// user, so only ESRCH counts as gone.
bool processLives(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

} // namespace

// Returns how many directories were removed completely. Problems with a single entry skip it, and
// a failing directory listing ends the loop without an exception.
int removeAbandonedTemporaryDirectories(const boost::filesystem::path& base, const std::string& prefix)
{
    namespace fs = boost::filesystem;
    boost::system::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t owner = ownerOf(name, prefix);
        // The own pid is skipped because this process may have other temporary directories in use.
        if (owner <= 0 || owner == ::getpid() || processLives(owner)) {
            continue;
        }
        // Never through a link, never another user's.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        // A lock still held means a live owner after all (another pid namespace).
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The lock is held during the removal and released by the close that follows.
            boost::system::error_code ignored;
            fs::remove_all(it->path(), ignored);
            removed += ignored ? 0 : 1;
        }
        ::close(fd);
    }
    return removed;
}

TemporaryDirectory::TemporaryDirectory(const std::string& prefix)
{
    {
        // Once per prefix and process: what killed runs left behind.
        static std::mutex mutex;
        static std::set<std::string> swept;
        const std::lock_guard<std::mutex> lock(mutex);
        // insert reports true only for a new prefix. The sweep runs under the mutex, so a second
        // thread waits for it instead of starting another.
        if (swept.insert(prefix).second) {
            removeAbandonedTemporaryDirectories(temporaryBase(), prefix);
        }
    }
    // The layout must stay the one ownerOf parses. mkdtemp replaces the six X in place, so pattern
    // holds the real name afterwards.
    std::string pattern = (temporaryBase() / (prefix + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(errnoText("Cannot create a temporary directory " + pattern, errno));
    }
    path_ = pattern;
    // Held until the directory goes; the helper does not inherit it (close-on-exec).
    lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Without the lock the directory remains usable, and the pid in its name still marks its
    // owner.
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_);
        lock_ = -1;
    }
}

TemporaryDirectory::~TemporaryDirectory()
{
    // The directory goes before the lock is released, so no sweep can take it over halfway. The
    // error code keeps the destructor from throwing.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

std::string findProgram(const std::string& name)
{
    // A directory can also pass the execute test, hence the check for a regular file.
    const auto executable = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) {
        return {};
    }
    // A name with a slash is a path of its own and is not searched for in PATH.
    if (name.find('/') != std::string::npos) {
        return executable(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty entry at the end count. An empty entry means the current directory: /a:
    // is searched as /a and then as a dot.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = end > start ? list.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        if (executable(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const boost::filesystem::path& directory, std::chrono::milliseconds timeLimit)
{
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of waiting for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard output and error share one pipe, so their text arrives in the order written. The
    // copies made by dup2 stay open across exec, unlike the original descriptor.
    posix_spawn_file_actions_adddup2(&actions, output.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output.fd[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Own process group (killed as one), default signal dispositions and no
    // blocked signals, whatever the calling thread has set up.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Zero makes the child's pid its group id, which is what the kill calls on -pid below rely on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);

    // Holds pointers into program and args, which outlive the spawn. The list has to end with a
    // null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    ProcessResult result;
    // Checked right before the spawn, so no child is started once a stop has been noted.
    if (notedInterruption() != 0) {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        result.interrupted = true;
        return result;
    }
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error number, so errno is not used here.
    if (spawned != 0) {
        throw std::runtime_error(errnoText("Cannot start " + program, spawned));
    }
    // While this process held a write end, the read would not see end of file, and drain would run
    // until the deadline.
    output.closeWrite();

    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    Drained how = Drained::finished;
    try {
        // Reading comes before waiting: a child that fills the pipe would block, and a wait for
        // its exit would then not return.
        how = drain(output.fd[0], result.output, deadline);
    } catch (...) {
        ::kill(-pid, SIGKILL);
        // Reaped before the exception goes on, so no zombie remains.
        waitFor(pid);
        throw;
    }
    if (how != Drained::finished) {
        (how == Drained::deadline ? result.timedOut : result.interrupted) = true;
        ::kill(-pid, SIGKILL);
    }
    // Needed after a kill as well; the status then carries SIGKILL beside the flag set above.
    const int status = waitFor(pid);
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// The smaller of the configured limit and this process's own soft limit: 4 GiB configured under a
// limit of 2 GiB gives 2 GiB. A configured 0 is returned as it is.
std::uint64_t effectiveMemoryLimit(const ProcessLimits& limits)
{
    rlimit own{};
    if (limits.memoryBytes == 0 || ::getrlimit(RLIMIT_AS, &own) != 0 || own.rlim_cur == RLIM_INFINITY) {
        return limits.memoryBytes;
    }
    return std::min<std::uint64_t>(limits.memoryBytes, own.rlim_cur);
}

std::string helperProgram()
{
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink adds no terminator and cuts silently, so a completely full buffer is treated as a
    // failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) {
        return {};
    }
    self.resize(static_cast<std::size_t>(n));
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // The slash in the path makes findProgram test just this one file: /opt/x/bin/run leads to the
    // helper in /opt/x/bin/.
    return findProgram(self.substr(0, slash + 1) + "vanto-mesher");
}

ProcessResult runHelper(const std::vector<std::string>& args, const boost::filesystem::path& directory,
                        const ProcessLimits& limits)
{
    const std::string helper = helperProgram();
    if (helper.empty()) {
        throw std::runtime_error("The mesher helper vanto-mesher was not found beside the running program");
    }
    // The helper ties its life to this thread: it checks that its parent is
    // still the process that started it.
    std::vector<std::string> full = {"--parent", std::to_string(::getpid()), "--memory",
                                     std::to_string(limits.memoryBytes)};
    // The helper's own options come first, then the caller's command.
    full.insert(full.end(), args.begin(), args.end());
    return runProcess(helper, full, directory, limits.time);
}

} // namespace platform
