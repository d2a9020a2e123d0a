/*
 * Runs the helpers for output files, output directories and interruption signals against a real
 * temporary directory and real signals. Results are judged by what is then on disk, or by the
 * exact message of the exception that messageOf catches. The file tests share one rule: a write
 * either replaces the target completely or leaves it as it was, with no temporary file beside it.
 * Signal state and handlers belong to the whole process, so the tests that raise signals clear the
 * state first, and the one that stays in this process puts the default handlers back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/FileSizeLimit.h"
#include "../support/MessageOf.h"
#include "../support/TestDirectory.h"
#include "core/FileSystemHelpers.h"
#include "core/Interruption.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes through writeOutputFile with a callback that fills the stream, so a failure can come from
// opening the target, from writing, or from the callback itself.
void write(const fs::path& file, const std::string& text)
{
    writeOutputFile(file.string(), [&](std::ostream& out) { out << text; });
}

TEST(OutputFile, LinkInPlaceOfTheFileIsReplacedAndItsTargetKept)
{
    testsupport::TestDirectory dir;
    const std::string victim = dir.write("victim", "KEEP");
    fs::create_symlink(victim, dir.path() / "result.txt");
    // Opening the path the plain way would follow the link and overwrite "victim", so the helper
    // has to replace the directory entry itself.
    write(dir.path() / "result.txt", "new");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "result.txt"));
    EXPECT_EQ(read(dir.path() / "result.txt"), "new");
    EXPECT_EQ(read(victim), "KEEP");
    // A dangling link is no different.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "other.txt");
    write(dir.path() / "other.txt", "x");
    // Writing through the dangling link would have created "nowhere".
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_EQ(read(dir.path() / "other.txt"), "x");
}

TEST(OutputFile, FailuresNameTheFileAndTheCauseAndLeaveNothingBehind)
{
    testsupport::TestDirectory dir;
    fs::create_directory(dir.path() / "adir");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { write(dir.path() / "adir", "x"); }),
              "unable to open file " + (dir.path() / "adir").string() + " (Is a directory)");
    // A device opens for writing without an error, so this refusal comes from a check of the file
    // type, and its cause is the helper's own wording instead of a system error text.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { write("/dev/null", "x"); }),
              "unable to open file /dev/null (not a regular file)");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { write(dir.path() / "no" / "file", "x"); }),
              "unable to open file " + (dir.path() / "no" / "file").string() + " (No such file or directory)");

    // A full disk while writing: the earlier file stays as it was, no partial or temporary file.
    write(dir.path() / "result.txt", "old");
    {
        // 200000 characters go far beyond the limit of 1000, so the failure comes while writing
        // and not while opening. The block ends the limit's lifetime before the checks below.
        const FileSizeLimit limit(1000);
        EXPECT_EQ(messageOf<std::runtime_error>([&] { write(dir.path() / "result.txt", std::string(200000, 'x')); }),
                  "unable to write file " + (dir.path() / "result.txt").string() + " (File too large)");
    }
    EXPECT_EQ(read(dir.path() / "result.txt"), "old");
    // A writer's own exception passes through, and the file is not replaced.
    EXPECT_EQ(messageOf<std::logic_error>([&] {
                  // The text "half" is already in the stream when the exception leaves the
                  // callback. Had the helper written straight to the target, "old" would be lost.
                  // The logic_error must arrive with its own type and text, not wrapped in a
                  // runtime_error.
                  writeOutputFile((dir.path() / "result.txt").string(), [](std::ostream& out) {
                      out << "half";
                      throw std::logic_error("writer failed");
                  });
              }),
              "writer failed");
    EXPECT_EQ(read(dir.path() / "result.txt"), "old");
    // Only "adir" and "result.txt": no temporary file stays.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(OutputDirectory, LinkIsReplacedByADirectoryAndAFileIsRefused)
{
    testsupport::TestDirectory dir;
    fs::create_directory(dir.path() / "elsewhere");
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "sweep_1");
    // If the link were accepted as an existing directory, the results would land in "elsewhere".
    // The link is removed and a real directory takes its place, while the directory it pointed to
    // stays.
    createOutputDirectory((dir.path() / "sweep_1").string());
    EXPECT_FALSE(fs::is_symlink(dir.path() / "sweep_1"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "sweep_1"));
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere"));
    createOutputDirectory((dir.path() / "sweep_1").string()); // an existing directory is kept
    createOutputDirectory((dir.path() / "a" / "b").string()); // with its parents
    EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b"));
    dir.write("afile", "x");
    // Unlike a link, a regular file in the way is not removed: the call fails and names the path.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { createOutputDirectory((dir.path() / "afile").string()); }),
              "unable to create directory " + (dir.path() / "afile").string() + " (Not a directory)");
}

TEST(DirectoryLock, SecondHolderIsRefusedUntilTheFirstEnds)
{
    testsupport::TestDirectory dir;
    {
        // The lock lasts as long as this object. The inner block ends it, which is what lets the
        // last line of the test lock the same directory again.
        const DirectoryLock first(dir.path().string());
        // flock conflicts between two opens of the directory, also within one process.
        EXPECT_EQ(messageOf<std::runtime_error>([&] { DirectoryLock second(dir.path().string()); }),
                  "output directory " + dir.path().string() + " is in use by another run");
    }
    EXPECT_NO_THROW(DirectoryLock again(dir.path().string()));
}

TEST(Interruption, SignalsAreNotedAndEndTheRunAtTheNextCheck)
{
    // Each round starts from a cleared state, otherwise the signal noted in the first round would
    // make the first throwIfInterrupted of the second one throw.
    for (const auto& [signal, text] :
         {std::pair{SIGTERM, "run interrupted by SIGTERM"}, std::pair{SIGINT, "run interrupted by SIGINT"}}) {
        clearInterruption();
        installInterruptionHandlers();
        EXPECT_NO_THROW(throwIfInterrupted());
        // raise returns after the handler has run in this thread, so the noted signal can be read
        // at once. The handler only notes it; the exception comes from throwIfInterrupted.
        std::raise(signal);
        EXPECT_EQ(interruptionSignal(), signal);
        EXPECT_EQ(messageOf<RunInterrupted>([] { throwIfInterrupted(); }), text);
        // Ctrl-C pressed twice: the run still winds down and writes its record
        std::raise(SIGINT);
        // The first signal is the one that counts: in the SIGTERM round the later SIGINT does not
        // change what is reported.
        EXPECT_EQ(interruptionSignal(), signal);
    }
    clearInterruption();
    // Without the default handlers, a Ctrl-C during a later test would just be noted instead of
    // ending the test program.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST(Interruption, AThirdSignalEndsTheProcessAtOnce)
{
    // The threadsafe style starts the test program afresh for the child process instead of only
    // forking, so threads of the parent cannot disturb it. The child passes only if SIGINT kills
    // it; reaching exit(0) would mean that the third signal was survived.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            clearInterruption();
            installInterruptionHandlers();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

// What kill -9 left in an output directory: partial result files of processes that are gone.
TEST(StaleTemporaries, KilledRunsLeftoversGoAndNothingElse)
{
    testsupport::TestDirectory dir;
    const fs::path out = dir.path();
    // above any pid the system hands out
    const std::string dead = "999999999";
    // The process id in the name decides: this process is running, so a file that carries its id
    // must stay.
    const std::string own = std::to_string(::getpid());
    fs::create_directories(out / "sweep_3");
    fs::create_directories(out / "other");
    fs::create_directories(out / "sweep_x");
    // Two name forms are removed: a leading dot with process id and counter, in the output
    // directory or a numbered sweep directory, and the simulationInfo.json form, in the output
    // directory itself.
    const std::vector<std::string> gone = {".vtk_solution_TopElectrode_0_p.vtu." + dead + ".5.tmp",
                                           "simulationInfo.json.0123abcd.tmp",
                                           "sweep_3/.storageObject_1.bin." + dead + ".0.tmp"};
    const std::vector<std::string> kept = {".result.vtu." + own + ".1.tmp",       // a live process
                                           "data.tmp",                             // not ours
                                           ".vtu." + dead + ".tmp",                // no counter
                                           "other/.x.vtu." + dead + ".0.tmp",      // not a step directory
                                           "sweep_x/.x.vtu." + dead + ".0.tmp",
                                           "sweep_3/simulationInfo.json.0123abcd.tmp"};
    for (const auto& name : gone)
        std::ofstream(out / name) << "partial";
    for (const auto& name : kept)
        std::ofstream(out / name) << "partial";
    // The name fits the removable form in full, with a dead process id and a counter, but the
    // entry is a link and not a regular file.
    fs::create_symlink(out / "data.tmp", out / (".link.vtu." + dead + ".2.tmp"));

    // The return value counts the files removed, here the three names in "gone".
    EXPECT_EQ(removeStaleTemporaries(out.string()), 3);
    for (const auto& name : gone)
        EXPECT_FALSE(fs::exists(out / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(out / name)) << name;
    EXPECT_TRUE(fs::is_symlink(out / (".link.vtu." + dead + ".2.tmp")));
    // A directory that does not exist gives 0 and no exception.
    EXPECT_EQ(removeStaleTemporaries((out / "missing").string()), 0);
}

} // namespace
