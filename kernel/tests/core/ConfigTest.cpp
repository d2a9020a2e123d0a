/*
 * Checks how a Config takes keywords, how validate accepts or refuses its contents, and how the
 * helpers createDirectory and resolvePath treat paths. Refusals are compared by their full
 * message, which messageOf obtains from the expected exception. The keyword test works in memory
 * only, while the others use a fixture that gives each test a new temporary directory and deletes
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <boost/filesystem.hpp>

#include "../support/MessageOf.h"
#include "core/Config.h"

namespace fs = boost::filesystem;

namespace {

class ConfigOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random part of the name keeps tests that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / fs::unique_path("vanto-config-%%%%-%%%%");
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates a small file below the test directory and returns its full path; the name may
    // contain subdirectories.
    fs::path touch(const std::string& name)
    {
        const fs::path file = dir / name;
        // An ofstream does not create directories, so the parent has to exist first.
        fs::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the path is returned.
        std::ofstream(file.string()) << "{}";
        return file;
    }
    fs::path dir;
};

TEST(ConfigKeywords, SettersMapKeywordsAndRejectOthersListingTheTableInByteOrder)
{
    core::Config config;
    config.setInputFormat("xml");
    config.setStorageType("memory");
    config.setSweeperType("thread");
    EXPECT_EQ(core::InputFormat::xml, config.inputFormat);
    EXPECT_EQ(core::StorageType::memory, config.storageType);
    EXPECT_EQ(core::SweeperType::thread, config.sweeperType);

    // Keywords are case-sensitive: JSON is refused although json is in the list.
    EXPECT_EQ("invalid 'input format' instance (JSON), valid instances are { json xml }",
              messageOf<std::invalid_argument>([&] { config.setInputFormat("JSON"); }));
    EXPECT_EQ("invalid 'storage type' instance (disk), valid instances are { database file memory }",
              messageOf<std::invalid_argument>([&] { config.setStorageType("disk"); }));
    // An empty keyword is refused like any unknown one and leaves the parentheses empty.
    EXPECT_EQ("invalid 'sweeper type' instance (), valid instances are { mpi simple thread }",
              messageOf<std::invalid_argument>([&] { config.setSweeperType(""); }));
    EXPECT_EQ("invalid 'exporter' instance (vtu), valid instances are { cereal vtk }",
              messageOf<std::invalid_argument>([&] { config.addExporter("vtu"); }));
    core::DofInitializationType dof = core::DofInitializationType::zero;
    // The first argument appears in the message as given. Byte order puts random_1 before
    // random_bcrange, since the digit 1 sorts before the letter b.
    EXPECT_EQ("invalid 'dof initilization type' instance (one), valid instances are "
              "{ bcrange random_1 random_bcrange zero }",
              messageOf<std::invalid_argument>(
                  [&] { core::readDofInitializationType("dof initilization type", "one", dof); }));
    core::readDofInitializationType("dof initilization type", "random_bcrange", dof);
    EXPECT_EQ(core::DofInitializationType::random_bcrange, dof);

    // A failed lookup leaves the field alone.
    EXPECT_EQ(core::InputFormat::xml, config.inputFormat);
    EXPECT_EQ(core::StorageType::memory, config.storageType);
    EXPECT_EQ(core::SweeperType::thread, config.sweeperType);
    // A refused exporter must not leave an entry in the list.
    EXPECT_TRUE(config.exporter.empty());

    // Exporters are appended in call order, and a repeated one is kept twice.
    config.addExporter("vtk");
    config.addExporter("vtk");
    config.addExporter("cereal");
    EXPECT_EQ(
        (std::vector<core::ExporterType>{core::ExporterType::vtk, core::ExporterType::vtk, core::ExporterType::cereal}),
        config.exporter);
}

TEST_F(ConfigOnDisk, ValidateChecksInOrderAndNamesTheOffendingValue)
{
    const fs::path input = touch("run.json");
    const fs::path toolDir = dir / "tools";
    fs::create_directories(toolDir);
    // This is an ordinary text file without execute permission, yet the case that uses it is
    // valid: validate asks only whether the executable exists.
    touch("tools/gmsh");

    struct Case {
        std::string name;
        // Applied to a fresh default Config that already has a valid input file, so each case
        // states only what differs.
        std::function<void(core::Config&)> change;
        std::string message; // empty: valid
    };
    // The limits are tested at their edges: 0 is allowed for both, negative values are not, and
    // minEntries 100 is refused against the default maxEntries of 100 because it must be strictly
    // smaller.
    const std::vector<Case> cases = {
        {"defaults", [](core::Config&) {}, ""},
        {"zero limits",
         [](core::Config& c) {
             c.minEntries = 0;
             c.maxSize = 0;
         },
         ""},
        {"input missing", [&](core::Config& c) { c.inputFile = dir / "nope.json"; },
         "invalid input file (" + (dir / "nope.json").string() + ")"},
        {"input a directory", [&](core::Config& c) { c.inputFile = dir; }, "invalid input file (" + dir.string() + ")"},
        {"gmsh dir is a file",
         [&](core::Config& c) {
             c.meshTool = core::MeshTool::gmsh;
             c.executablePath = input;
         },
         "directory " + input.string() + " does not exist"},
        {"gmsh executable missing",
         [&](core::Config& c) {
             c.meshTool = core::MeshTool::gmsh;
             c.executablePath = toolDir;
             // Only the name is wrong here; the message shows directory and name joined.
             c.executableName = "x";
         },
         "mesh tool executable " + (toolDir / "x").string() + " does not exist"},
        {"gmsh executable present",
         [&](core::Config& c) {
             c.meshTool = core::MeshTool::gmsh;
             c.executablePath = toolDir;
             c.executableName = "gmsh";
         },
         ""},
        {"salome skips executable", [&](core::Config& c) { c.executablePath = dir / "none"; }, ""},
        {"min equals max", [](core::Config& c) { c.minEntries = 100; },
         "mesh cache minEntries (100) must be smaller than maxEntries (100)"},
        {"min negative", [](core::Config& c) { c.minEntries = -2; }, "mesh cache minEntries (-2) must be positive"},
        {"max size negative", [](core::Config& c) { c.maxSize = -5; }, "mesh cache maxSize (-5) must be positive"},
    };
    for (const auto& c : cases) {
        core::Config config;
        // Set before the case is applied, because some cases replace it with a bad path.
        config.inputFile = input;
        c.change(config);
        // Kept to show that validate leaves the input path as it was, whether it accepts or
        // throws.
        const core::Config before = config;
        if (c.message.empty()) {
            EXPECT_NO_THROW(config.validate()) << c.name;
        } else {
            EXPECT_EQ(c.message, messageOf<std::invalid_argument>([&] { config.validate(); })) << c.name;
        }
        EXPECT_EQ(before.inputFile, config.inputFile);
    }
}

TEST_F(ConfigOnDisk, CreateDirectoryMakesMissingLevelsAndLeavesExistingEntries)
{
    const fs::path deep = dir / "a" / "b" / "c";
    // None of the three levels exists yet.
    createDirectory(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    const fs::path file = touch("plain.txt");
    // An existing entry is accepted even when it is a regular file, and it stays a file.
    EXPECT_NO_THROW(createDirectory(file));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_NO_THROW(createDirectory(deep));
    // A directory cannot be made below a regular file, and the error reaches the caller.
    EXPECT_THROW(createDirectory(file / "below"), fs::filesystem_error);
}

TEST_F(ConfigOnDisk, ResolvePathTakesTheFilesDirectoryOrTheBaseItself)
{
    const fs::path config = touch("conf/kernel.json");
    // The base is a file, so the name is resolved against the directory that contains it.
    EXPECT_EQ(dir / "conf" / "cache.db", resolvePath("cache.db", config));
    EXPECT_EQ(dir / "conf" / "", resolvePath("", config));
    // The base is a directory and is used itself, not its parent.
    EXPECT_EQ(dir / "conf" / "sub" / "cache.db", resolvePath("sub/cache.db", dir / "conf"));
    // A base that does not exist is treated as a directory, so its last part stays in the result.
    EXPECT_EQ(dir / "missing" / "cache.db", resolvePath("cache.db", dir / "missing"));
    // An absolute path is returned unchanged, whatever the base.
    EXPECT_EQ(fs::path("/abs/cache.db"), resolvePath("/abs/cache.db", config));
}

} // namespace
