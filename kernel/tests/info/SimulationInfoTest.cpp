/*
 * Checks that SimulationInfo collects records correctly, also when several threads append at once,
 * and that writeToFile either replaces a file completely or leaves the old one in place. The first
 * two tests fill the object through its add methods and read its public lists back. The write
 * tests work in a TempDir and look at the return value or exception, the bytes on disk, the number
 * of directory entries and the log text. The log belongs to the whole process, so messages are
 * searched for by the full path of the file.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/resource.h>

#include "SimulationInfoSamples.h"
#include "TestFiles.h"

using infotest::logText;
using infotest::readFile;
using infotest::TempDir;
namespace fs = boost::filesystem;

TEST(SimulationInfo, OutOfBoundsRecordsOneEntryPerExactMaterialName)
{
    struct Case {
        std::vector<std::pair<std::string, double>> calls;
        std::vector<ImportedJVCurveOOB> expected;
    };
    // Expected entries read name, first, lowest, highest, count. Calls with 1.5 and then -0.5 give
    // first 1.5, lowest -0.5, highest 1.5 and count 2. With -2 and -3 the highest must be -2, so
    // the bounds have to start from the first value and not from zero. Names that differ in case
    // stay apart, in order of first appearance.
    const std::vector<Case> cases = {
        {{{"m", 1.5}, {"m", -0.5}}, {{"m", 1.5, -0.5, 1.5, 2}}},
        {{{"m", -2.0}, {"m", -3.0}}, {{"m", -2.0, -3.0, -2.0, 2}}},
        {{{"m", 0.7}, {"m", 0.7}, {"m", 0.7}}, {{"m", 0.7, 0.7, 0.7, 3}}},
        {{{"Mat", 1.0}, {"mat", 2.0}, {"Mat", 3.0}}, {{"Mat", 1.0, 1.0, 3.0, 2}, {"mat", 2.0, 2.0, 2.0, 1}}},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        SimulationInfo info;
        for (const auto& [name, value] : cases[n].calls)
            info.addImportedJVCurveOOB(name, value);
        // Fatal on a mismatch, because the loop below indexes both lists up to the expected size.
        ASSERT_EQ(info.importedJVCurveOOBs.size(), cases[n].expected.size());
        for (std::size_t i = 0; i < cases[n].expected.size(); ++i) {
            const auto& got = info.importedJVCurveOOBs[i];
            const auto& want = cases[n].expected[i];
            EXPECT_EQ(got.materialName, want.materialName);
            EXPECT_EQ(got.firstOOBValue, want.firstOOBValue);
            EXPECT_EQ(got.lowestOOBValue, want.lowestOOBValue);
            EXPECT_EQ(got.highestOOBValue, want.highestOOBValue);
            EXPECT_EQ(got.oobCount, want.oobCount);
        }
    }
}

TEST(SimulationInfo, AppendsFromManyThreadsLoseNothing)
{
    SimulationInfo info;
    constexpr int n = 4000;
#pragma omp parallel for schedule(dynamic, 1) num_threads(8)
    for (int i = 0; i < n; ++i) {
        // The tag is unique per iteration and goes into one string field of the seven kinds of
        // record appended below, so a lost or overwritten append shows up as a missing tag.
        const std::string tag = std::to_string(i);
        info.addExportedFileDetails({tag, "", "", 0, i, 0.0, {}, ""});
        info.addSweepStepInfo({tag, {}, {}});
        info.addGlobalDataInfo({tag, {}});
        info.addSolarCellCharacterizationData({{tag}, {}, {}});
        info.addFullModuleHandlingInfo({0, 0, 0, tag, i, 0, 0});
        info.addConvergenceInfo({tag, i, true, {}, 0, {}, 0});
        info.addExceptionInfo({tag, 0, "", "", 0});
        // Just three names occur, so the threads compete for the same entries, and finding an
        // entry and updating it must act as one step.
        info.addImportedJVCurveOOB("m" + std::to_string(i % 3), static_cast<double>(i));
    }

    auto distinct = [](const auto& list, auto key) {
        std::set<std::string> seen;
        for (const auto& e : list)
            seen.insert(key(e));
        return seen.size();
    };
    EXPECT_EQ(distinct(info.exportedFileDetailsList, [](const auto& e) { return e.filename; }), std::size_t(n));
    EXPECT_EQ(distinct(info.sweepStepInfos, [](const auto& e) { return e.path; }), std::size_t(n));
    EXPECT_EQ(distinct(info.globalDataInfos, [](const auto& e) { return e.path; }), std::size_t(n));
    EXPECT_EQ(distinct(info.solarCellCharacterizationData, [](const auto& e) { return e.paths.at(0); }),
              std::size_t(n));
    EXPECT_EQ(distinct(info.fullModuleHandlingInfos, [](const auto& e) { return e.unit; }), std::size_t(n));
    EXPECT_EQ(distinct(info.convergenceInfos, [](const auto& e) { return e.path; }), std::size_t(n));
    EXPECT_EQ(distinct(info.exceptionInfos, [](const auto& e) { return e.what; }), std::size_t(n));

    ASSERT_EQ(info.importedJVCurveOOBs.size(), 3u);
    int total = 0;
    for (const auto& e : info.importedJVCurveOOBs) {
        const int r = e.materialName.back() - '0';
        EXPECT_EQ(e.lowestOOBValue, r);
        // Largest i below n with i % 3 == r. For n = 4000, r = 1 gives 3999 - 3998 % 3 = 3999 - 2
        // = 3997; r = 0 gives 3999 and r = 2 gives 3998.
        EXPECT_EQ(e.highestOOBValue, (n - 1) - (n - 1 - r) % 3);
        total += e.oobCount;
    }
    // 1334 + 1333 + 1333 = 4000; a lost increment would fall short here even if the bounds came
    // out right.
    EXPECT_EQ(total, n);
}

TEST(SimulationInfoWrite, UnwritablePathsGiveFalseAndALogLine)
{
    TempDir dir;
    logText(); // the log must exist before the failures are logged
    SimulationInfo info;
    const fs::path missing = dir.path / "missing" / "simulationInfo.json";
    EXPECT_FALSE(info.writeToFile(missing));
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_NE(logText().find("failed to write " + missing.string() + "\n"), std::string::npos);

    // The target exists as a directory, so no file can take its place; the single entry counted
    // below is that directory.
    const fs::path isDir = dir.path / "sub.bin";
    fs::create_directory(isDir);
    EXPECT_FALSE(info.writeToFile(isDir));
    EXPECT_TRUE(fs::is_directory(isDir));
    EXPECT_EQ(dir.entryCount(), 1u) << "temporary file left behind";
    EXPECT_NE(logText().find("failed to write " + isDir.string() + "\n"), std::string::npos);
}

TEST(SimulationInfoWrite, SecondWriteReplacesTheFirst)
{
    TempDir dir;
    const fs::path file = dir.path / "simulationInfo.json";
    SimulationInfo filled;
    fillSample(filled);
    ASSERT_TRUE(filled.writeToFile(file));
    SimulationInfo empty;
    ASSERT_TRUE(empty.writeToFile(file));
    EXPECT_EQ(readFile(file), readFile(std::string(VANTO_TEST_DATA_DIR) + "/empty.json"));
}

// A disk that fills up mid-write: the previous record stays intact, the failure is reported.
TEST(SimulationInfoWrite, FailedWriteKeepsPreviousRecord)
{
    TempDir dir;
    logText(); // open the log before the size limit applies
    SimulationInfo big;
    // 200000 characters push the output past the 20000-byte limit set below, whichever format is
    // written.
    big.addExceptionInfo({std::string(200000, 'x'), 0, "", "", 0});

    for (const char* name : {"simulationInfo.bin", "simulationInfo.json", "simulationInfo.xml"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir.path / name;
        SimulationInfo().writeToFile(file);
        const std::string before = readFile(file);
        ASSERT_FALSE(before.empty());

        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the
        // signal ignored, the write call fails with an error that the code under test can handle.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Lowering just the soft limit lets the old value be restored without privileges.
        small.rlim_cur = 20000;
        setrlimit(RLIMIT_FSIZE, &small);
        bool result = true;
        std::string error;
        try {
            result = big.writeToFile(file);
        } catch (const std::logic_error& e) {
            error = e.what();
        }
        // Limit and handler apply to the whole process, so they are restored before the checks,
        // which may produce output themselves.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        // The binary format reports the failure with a std::logic_error, the two text formats by
        // returning false; the log line is expected for all three.
        if (fs::path(name).extension() == ".bin")
            EXPECT_NE(error.find("Failed to write"), std::string::npos) << error;
        else
            EXPECT_FALSE(result);
        EXPECT_EQ(readFile(file), before);
        EXPECT_NE(logText().find("failed to write " + file.string() + "\n"), std::string::npos);
    }
    EXPECT_EQ(dir.entryCount(), 3u) << "temporary file left behind";
}
