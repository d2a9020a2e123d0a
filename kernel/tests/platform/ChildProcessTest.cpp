#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/file.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/Interruption.h"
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

// A signal noted while the kernel waits for the helper ends the helper at once (its process
// group killed), not when the helper is done or its time limit passes.
TEST(MesherHelper, InterruptionEndsTheChildAtOnce)
{
    const std::string dir = ::testing::TempDir() + "/helper-interrupt-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string started = dir + "/started";
    std::chrono::steady_clock::time_point noted;
    std::thread signaller([&] {
        // the signal comes once the helper runs, as a user's would
        for (int i = 0; i < 20000 && !std::filesystem::exists(started); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        noted = std::chrono::steady_clock::now();
        noteInterruption(SIGTERM);
    });
    const ProcessResult result = shell("touch " + started + "; exec sleep 60");
    const auto late = std::chrono::steady_clock::now() - noted;
    signaller.join();
    forgetInterruption();
    EXPECT_TRUE(result.interrupted);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_LT(late, std::chrono::milliseconds(500));

    // once noted, no helper is started at all
    noteInterruption(SIGINT);
    const ProcessResult none = shell("touch " + dir + "/second");
    forgetInterruption();
    EXPECT_TRUE(none.interrupted);
    EXPECT_FALSE(std::filesystem::exists(dir + "/second"));
    std::filesystem::remove_all(dir);
}

TEST(MesherHelper, OutputIsKeptToItsLastPart)
{
    // 20 MB of text, then one last line: only the tail stays, marked as cut
    const ProcessResult result = shell("yes 0123456789 | head -c 20000000; echo last line");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_LE(result.output.size(), kKeptOutputBytes + 3);
    EXPECT_EQ(result.output.substr(0, 3), "...");
    EXPECT_EQ(result.output.substr(result.output.size() - 10), "last line\n");
}

// What kill -9 leaves below TMPDIR: only our own folders of dead processes whose lock is free go.
TEST(TemporaryDirectory, FoldersOfDeadProcessesAreRemovedAndNothingElse)
{
    const std::filesystem::path base = ::testing::TempDir() + "/helper-tmp-" + std::to_string(::getpid());
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ::waitpid(dead, nullptr, 0);
    const std::string gone = "vanto-test-" + std::to_string(dead);
    const auto make = [&](const std::string& name) {
        std::filesystem::create_directories(base / name);
        std::ofstream(base / name / "geometry.in2d") << "x";
    };
    make(gone + "-abcdef");                                   // removed
    make("vanto-test-" + std::to_string(::getpid()) + "-abcdef"); // this process: stays
    make("vanto-test-1-abcdef");                              // a live process: stays
    make("other-" + std::to_string(dead) + "-abcdef");        // another prefix: stays
    make(gone + "-locked");                                   // its lock is held: stays
    make("target");
    std::filesystem::create_directory_symlink(base / "target", base / (gone + "-linked")); // a link: stays
    std::ofstream(base / (gone + "-a-file")) << "x";          // no directory: stays
    const int held = ::open((base / (gone + "-locked")).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(removeAbandonedTemporaryDirectories(base.string(), "vanto-test"), 1);
    ::close(held);
    EXPECT_FALSE(std::filesystem::exists(base / (gone + "-abcdef")));
    for (const std::string name : {"vanto-test-" + std::to_string(::getpid()) + "-abcdef",
                                   std::string("vanto-test-1-abcdef"), "other-" + std::to_string(dead) + "-abcdef",
                                   gone + "-locked", gone + "-linked", gone + "-a-file", std::string("target/geometry.in2d")}) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(base / name))) << name;
    }

    // a folder of its own holds its lock while it lives, and carries the pid in its name
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", base.c_str(), 1);
    {
        const TemporaryDirectory own("vanto-test");
        EXPECT_EQ(own.path().filename().string().rfind("vanto-test-" + std::to_string(::getpid()) + "-", 0), 0u);
        const int probe = ::open(own.path().c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
        ::close(probe);
    }
    if (saved != nullptr) {
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    std::filesystem::remove_all(base);
}

} // namespace
} // namespace platform
