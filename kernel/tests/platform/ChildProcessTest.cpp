#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/Sanitizer.h"

namespace platform {
namespace {

const boost::filesystem::path here(".");

ProcessLimits limits(std::uint64_t memory = 0, std::chrono::milliseconds time = std::chrono::seconds(20))
{
    ProcessLimits l;
    l.memoryBytes = memory;
    l.time = time;
    return l;
}

ProcessResult shell(const std::string& script, const ProcessLimits& l = limits())
{
    return runHelper({"exec", "/bin/sh", "-c", script}, here, l);
}

TEST(MesherHelper, IsFoundBesideTheRunningProgram)
{
    const std::string helper = helperProgram();
    ASSERT_FALSE(helper.empty());
    EXPECT_EQ(std::filesystem::path(helper).filename(), "vanto-mesher");
}

// What a program started through the helper inherits: only its three standard
// streams (no end of its own or of any other pipe) and the memory limit.
TEST(MesherHelper, ChildHoldsOnlyItsStandardStreamsAndTheMemoryLimit)
{
    const ProcessResult fds = shell("ls /proc/$$/fd");
    EXPECT_EQ(fds.exitCode, 0) << fds.output;
    EXPECT_EQ(fds.output, "0\n1\n2\n");

#ifndef VANTO_ADDRESS_SANITIZER
    const ProcessResult memory = shell("ulimit -v", limits(std::uint64_t{300} << 20));
    EXPECT_EQ(memory.output, "307200\n");
#endif
    const ProcessResult unlimited = shell("ulimit -v");
    EXPECT_EQ(unlimited.output, "unlimited\n");
}

TEST(MesherHelper, RefusesBadCallsAndAParentNotItsOwn)
{
    const std::string helper = helperProgram();
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    const std::vector<Case> cases = {
        {{}, kHelperUsage},
        {{"--parent", "x", "--memory", "0", "exec", "/bin/true"}, kHelperUsage},
        {{"--parent", std::to_string(::getpid()), "--memory", "0", "mesh"}, kHelperUsage},
        {{"--parent", std::to_string(::getpid()), "--memory", "0", "exec", "/no/such/program"}, kHelperCannotStart},
        {{"--parent", "1", "--memory", "0", "exec", "/bin/true"}, kHelperParentGone},
        {{"--parent", std::to_string(::getpid()), "--memory", "0", "exec", "/bin/true"}, 0},
    };
    for (const auto& c : cases) {
        const ProcessResult result = runProcess(helper, c.args, here, std::chrono::seconds(20));
        EXPECT_EQ(result.exitCode, c.exit) << (c.args.empty() ? "(none)" : c.args.back()) << ": " << result.output;
    }
}

TEST(MesherHelper, TimeLimitStopsTheChild)
{
    const ProcessResult result = shell("while :; do :; done", limits(0, std::chrono::milliseconds(200)));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
}

// kill -9 of the process that started the helper: the program in the helper
// goes with it instead of living on with init as its parent.
TEST(MesherHelper, ChildDiesWithTheKilledParent)
{
    const std::string dir = ::testing::TempDir() + "/helper-orphan-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/pid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const pid_t kernel = ::fork();
    ASSERT_GE(kernel, 0);
    if (kernel == 0) {
        // stands for the kernel: it waits on the helper until it is killed
        try {
            shell("echo $$ > " + fifo + "; exec sleep 60");
        } catch (...) {
        }
        ::_exit(0);
    }
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1);
    char text[32] = {};
    ASSERT_GT(::read(reader, text, sizeof text - 1), 0);
    ::close(reader);
    const pid_t child = static_cast<pid_t>(std::atol(text));
    ASSERT_GT(child, 0);
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    ASSERT_GE(handle, 0);

    ::kill(kernel, SIGKILL);
    int status = 0;
    ::waitpid(kernel, &status, 0);
    pollfd gone{handle, POLLIN, 0};
    EXPECT_EQ(::poll(&gone, 1, 10000), 1) << "the child outlived its parent";
    ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
    ::close(handle);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace platform
