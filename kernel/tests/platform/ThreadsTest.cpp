/*
 * Tests how a process settles its thread variables and how many threads a given amount of work
 * gets. Settling may start the program image again, so settle() runs it in a forked child, with
 * /usr/bin/env in place of the new image. The child's standard output goes through a pipe to the
 * parent, which sorts the printed variables by whether the call came back. The second test calls
 * threadsFor directly and compares it with what OpenMP and the CPUs allow.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <omp.h>

#include "platform/Threads.h"

namespace {

// The child clears these names and the parser looks for no others, so a variable left out here
// would leak in from the caller's environment without showing in the results.
const std::vector<std::string> threadVariables = {"OMP_NUM_THREADS", "OMP_THREAD_LIMIT",     "OMP_WAIT_POLICY",
                                                  "GOMP_SPINCOUNT",  "OPENBLAS_NUM_THREADS", "VANTO_THREADS_SETTLED"};

struct Outcome {
    bool reran = false;                      // the image was started again
    std::map<std::string, std::string> seen; // the thread variables it was given
    std::map<std::string, std::string> kept; // without a second start, those the first image has
};

// Runs settleThreadEnvironment in a child whose thread variables are exactly `given`, with
// /usr/bin/env as the image to start again; what env prints shows what the re-run would see.
Outcome settle(const std::map<std::string, std::string>& given)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        for (const auto& name : threadVariables)
            unsetenv(name.c_str());
        for (const auto& [name, value] : given)
            setenv(name.c_str(), value.c_str(), 1);
        char program[] = "env";
        char* argv[] = {program, nullptr};
        platform::settleThreadEnvironment(argv, "/usr/bin/env");
        // The marker goes first, so the parser can take whatever follows it as the first image's
        // own environment.
        std::string returned = "returned\n";
        for (const auto& name : threadVariables)
            if (const char* value = std::getenv(name.c_str()))
                returned += name + "=" + value + "\n";
        (void)!write(STDOUT_FILENO, returned.data(), returned.size());
        // Ends the child without running the exit handlers or flushing the streams it inherited
        // from the test runner.
        _exit(0);
    }
    // Otherwise the parent would itself hold a write end, and the read loop would wait forever for
    // the end of the data.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // Drains the pipe before waitpid, because a child blocked on a full pipe would not exit.
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);

    Outcome o;
    std::istringstream lines(text);
    bool returned = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "returned") {
            returned = true;
            continue;
        }
        // A line ahead of the marker can only come from env, so it proves a second start.
        o.reran = o.reran || !returned;
        const auto eq = line.find('=');
        const std::string name = line.substr(0, eq);
        for (const auto& v : threadVariables)
            if (name == v)
                (returned ? o.kept : o.seen)[name] = line.substr(eq + 1);
    }
    return o;
}

TEST(ThreadEnvironment, UnsetVariablesAreChosenOnceBeforeTheRuntimeStarts)
{
    const std::string cpus = std::to_string(platform::usableCpus());
    struct Case {
        const char* what;
        std::map<std::string, std::string> given;
        bool reran;
        std::map<std::string, std::string> expected;
    };
    // The maps are compared whole, so a variable absent from `expected` must be absent from the
    // child too: with GOMP_SPINCOUNT given, no OMP_WAIT_POLICY may appear.
    const std::vector<Case> cases = {
        {"nothing set: every CPU the process may use, a limit for libraries' own teams, sleeping waits",
         {},
         true,
         {{"OMP_NUM_THREADS", cpus},
          {"OMP_THREAD_LIMIT", cpus},
          {"OMP_WAIT_POLICY", "PASSIVE"},
          {"OPENBLAS_NUM_THREADS", "1"},
          {"VANTO_THREADS_SETTLED", "1"}}},
        {"one thread asked: the limit follows it",
         {{"OMP_NUM_THREADS", "1"}},
         true,
         {{"OMP_NUM_THREADS", "1"},
          {"OMP_THREAD_LIMIT", "1"},
          {"OMP_WAIT_POLICY", "PASSIVE"},
          {"OPENBLAS_NUM_THREADS", "1"},
          {"VANTO_THREADS_SETTLED", "1"}}},
        {"more threads than CPUs: bounded by the CPUs",
         {{"OMP_NUM_THREADS", "100000"}},
         true,
         {{"OMP_NUM_THREADS", cpus},
          {"OMP_THREAD_LIMIT", cpus},
          {"OMP_WAIT_POLICY", "PASSIVE"},
          {"OPENBLAS_NUM_THREADS", "1"},
          {"VANTO_THREADS_SETTLED", "1"}}},
        {"the user's own choices are kept; the BLAS, opened later, needs no second start",
         {{"OMP_NUM_THREADS", "2"}, {"OMP_THREAD_LIMIT", "3"}, {"GOMP_SPINCOUNT", "1000"}},
         false,
         {{"OMP_NUM_THREADS", "2"},
          {"OMP_THREAD_LIMIT", "3"},
          {"GOMP_SPINCOUNT", "1000"},
          {"OPENBLAS_NUM_THREADS", "1"},
}},
        {"all set: no second start",
         {{"OMP_NUM_THREADS", "1"},
          {"OMP_THREAD_LIMIT", "1"},
          {"OMP_WAIT_POLICY", "ACTIVE"},
          {"OPENBLAS_NUM_THREADS", "2"}},
         false,
         {}},
        {"already settled: no second start, whatever is missing", {{"VANTO_THREADS_SETTLED", "1"}}, false, {}},
    };
    for (const Case& c : cases) {
        const Outcome o = settle(c.given);
        EXPECT_EQ(o.reran, c.reran) << c.what;
        if (c.reran)
            EXPECT_EQ(o.seen, c.expected) << c.what;
        else if (!c.expected.empty())
            EXPECT_EQ(o.kept, c.expected) << c.what;
    }
}

TEST(ThreadEnvironment, ThreadsFollowTheWorkAndStayWithinTheRuntimeAndTheCpus)
{
    const int bound = std::min(omp_get_max_threads(), platform::usableCpus());
    EXPECT_EQ(platform::threadsFor(0, 1024), 1);
    EXPECT_EQ(platform::threadsFor(1023, 1024), 1);
    // 2048 items at 1024 per thread ask for two threads, while 1023 still get one. A grain of 0
    // acts like 1 below, so 100 items ask for 100.
    EXPECT_EQ(platform::threadsFor(2048, 1024), std::min(2, bound));
    EXPECT_EQ(platform::threadsFor(std::size_t{1} << 40, 1), bound);
    EXPECT_EQ(platform::threadsFor(100, 0), std::min(100, bound));

    int inside = 0;
    // With a single thread there would be no active team to nest in.
    if (bound >= 2) {
#pragma omp parallel num_threads(2)
#pragma omp single
        // The parallel region covers just this assignment. `single` lets one thread write
        // `inside`, and the check runs after the team has joined.
        inside = platform::threadsFor(std::size_t{1} << 40, 1);
        EXPECT_EQ(inside, 1) << "a nested region gets no team of its own";
    }
}

} // namespace
