/*
 * Checks how sets of sweep changes are given directory names and how the table of those names is
 * written. getDirectoryName() numbers new sets from sweep_1 and returns the old name for a set it
 * has met; write() then puts out one row per name. Naming has to come before writing, because an
 * empty mapping produces no file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "TestSupport.h"
#include "cmd/SweepDirMapping.h"

namespace {

namespace fs = boost::filesystem;
using cmd::ChangeRequest;
using Type = ChangeRequest::Type;

ChangeRequest potential(double v) { return {Type::Condition, "Condition.Dirichlet.Potential", "top", {}, v}; }
ChangeRequest rSquare(double r)
{
    return {Type::Electrode, "Electrode.ElectricTransfer.RSquare", "both", {"a", "b"}, r};
}

// The four sets get four rows, though five names were requested, since the swapped set is the same
// as sweep_2. Columns are joined from identifier, target and condition names. Numbers appear with
// six significant digits, so 123456789 is printed as 1.23457e+08.
TEST(SweepDirMapping, NamesPerDistinctSetAndTable)
{
    TempDir dir;
    cmd::SweepDirMapping mapping;
    EXPECT_EQ(mapping.getDirectoryName({potential(0), rSquare(1e-7)}), "sweep_1");
    EXPECT_EQ(mapping.getDirectoryName({potential(0.5), rSquare(1e-7)}), "sweep_2");
    EXPECT_EQ(mapping.getDirectoryName({rSquare(1e-7), potential(0.5)}), "sweep_2"); // order does not matter
    EXPECT_EQ(mapping.getDirectoryName({potential(0.25), rSquare(123456789)}), "sweep_3");
    EXPECT_EQ(mapping.getDirectoryName({potential(0.25)}), "sweep_4"); // no column value: 0

    mapping.write(dir.path / "sweepdirmapping.txt");
    EXPECT_EQ(readTextFile(dir.path / "sweepdirmapping.txt"),
              "Path\tCondition.Dirichlet.Potential_top\tElectrode.ElectricTransfer.RSquare_both_a;b (a,b)\n"
              "sweep_1\t0\t1e-07\n"
              "sweep_2\t0.5\t1e-07\n"
              "sweep_3\t0.25\t1.23457e+08\n"
              "sweep_4\t0.25\t0\n");
}

TEST(SweepDirMapping, TenThousandStepsAreNamedInLinearTime)
{
    // A scan of every earlier set per step made naming a sweep quadratic in its size.
    cmd::SweepDirMapping mapping;
    const auto start = std::chrono::steady_clock::now();
    // ASSERT ends the test at the first wrong name, which avoids thousands of repeated failures.
    for (int k = 0; k < 10000; ++k)
        ASSERT_EQ(mapping.getDirectoryName({potential(1e-4 * k), rSquare(1e-7)}), "sweep_" + std::to_string(k + 1));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    // Equal sets still share a name: condition names in any order, -0 as 0.
    EXPECT_EQ(mapping.getDirectoryName(
                  {{Type::Electrode, "Electrode.ElectricTransfer.RSquare", "both", {"b", "a"}, 1e-7}, potential(-0.0)}),
              "sweep_1");
}

TEST(SweepDirMapping, EmptyMappingWritesNoFile)
{
    TempDir dir;
    cmd::SweepDirMapping mapping;
    mapping.write(dir.path / "sweepdirmapping.txt");
    EXPECT_FALSE(fs::exists(dir.path / "sweepdirmapping.txt"));
}

TEST(SweepDirMapping, UnwritableFileIsAnError)
{
    TempDir dir;
    cmd::SweepDirMapping mapping;
    // One set must be present, otherwise write() would return without trying to open the file.
    mapping.getDirectoryName({potential(0)});
    const std::string log = logDuring(
        [&] { EXPECT_THROW(mapping.write(dir.path / "missing" / "sweepdirmapping.txt"), std::runtime_error); });
    EXPECT_NE(log.find("unable to open file " + (dir.path / "missing" / "sweepdirmapping.txt").string()),
              std::string::npos)
        << log;
    // On Linux this device can be opened but fails on writing with "no space left", which covers
    // an error after a successful open. Systems without it skip the check.
    if (fs::exists("/dev/full"))
        EXPECT_THROW(mapping.write("/dev/full"), std::runtime_error);
}

} // namespace
