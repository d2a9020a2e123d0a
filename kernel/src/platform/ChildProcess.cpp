#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

extern char** environ;

namespace platform {

namespace {

std::string errnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe()
    {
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

// Reads every fd until end of file; false when the deadline passed first.
bool drain(std::vector<std::pair<int, std::string*>> sources, std::chrono::steady_clock::time_point deadline,
           bool limited)
{
    char buffer[65536];
    while (!sources.empty()) {
        std::vector<pollfd> fds;
        for (const auto& source : sources) {
            fds.push_back({source.first, POLLIN, 0});
        }
        int timeout = -1;
        if (limited) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            timeout = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(errnoText("Cannot wait for a child process", errno));
        }
        if (ready == 0) {
            return false;
        }
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sources[i].second->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                sources.erase(sources.begin() + static_cast<long>(i));
            }
        }
    }
    return true;
}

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

TemporaryDirectory::TemporaryDirectory(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(errnoText("Cannot create a temporary directory " + pattern, errno));
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

std::string findProgram(const std::string& name)
{
    const auto executable = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        return executable(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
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
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        throw std::runtime_error(errnoText("Cannot start " + program, spawned));
    }
    output.closeWrite();

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    bool finished = false;
    try {
        finished = drain({{output.fd[0], &result.output}}, deadline, true);
    } catch (...) {
        ::kill(-pid, SIGKILL);
        waitFor(pid);
        throw;
    }
    if (!finished) {
        result.timedOut = true;
        ::kill(-pid, SIGKILL);
    }
    const int status = waitFor(pid);
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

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
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) {
        return {};
    }
    self.resize(static_cast<std::size_t>(n));
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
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
    full.insert(full.end(), args.begin(), args.end());
    return runProcess(helper, full, directory, limits.time);
}

} // namespace platform
