/*
 * Runs readConfigFile on small JSON texts and compares the resulting core::Config or the error
 * text. The fixture gives each test its own directory; read writes the text to kernel.json there,
 * calls the reader and turns an exception into its message. Successful cases check fields,
 * defaults and path resolution. Failing cases check the chain of messages that nested objects
 * build up, one line per level.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <boost/filesystem.hpp>

#include "input/ConfigFileReader.h"

namespace fs = boost::filesystem;

namespace {

class ConfigFileReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / fs::unique_path("vanto-configfile-%%%%-%%%%");
        fs::create_directories(dir);
        file = dir / "kernel.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Reads text as the configuration file; returns the error text, empty on success.
    std::string read(const std::string& text, core::Config& config)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read. Opening it truncates, so the texts of successive cases do
        // not mix.
        std::ofstream(file.string()) << text;
        try {
            readConfigFile(file, config);
        } catch (const std::exception& e) {
            // Keeps the message and drops the exception type; a test that cares about the type has
            // to call the reader directly.
            return e.what();
        }
        return "";
    }

    fs::path dir;
    fs::path file;
};

TEST_F(ConfigFileReader, FullFileSetsEveryField)
{
    core::Config config;
    // 9000000000 is above the 32-bit maximum of 2147483647, so maxSize has to be read as a 64-bit
    // number. The repeated vtk must survive in its place, because exporter is an ordered list and
    // not a set.
    const std::string text = R"({
        "inputFormat": "xml", "storageType": "memory", "sweeperType": "thread",
        "meshTool": {"gmsh": {"executablePath": "/opt/gmsh", "executableName": "gmsh4"}},
        "exporter": ["vtk", "cereal", "vtk"],
        "meshCacheConfig": {"maxSize": 9000000000, "minEntries": 0, "maxEntries": 7, "meshCachePath": "cache/m.db"},
        "processingConfig": {"precalculateStiffnessMatrices": true, "dofInitialization": "bcrange"},
        "enableSweepStepCache": false
    })";
    ASSERT_EQ("", read(text, config));
    EXPECT_EQ(core::InputFormat::xml, config.inputFormat);
    EXPECT_EQ(core::StorageType::memory, config.storageType);
    EXPECT_EQ(core::SweeperType::thread, config.sweeperType);
    EXPECT_EQ(core::MeshTool::gmsh, config.meshTool);
    EXPECT_EQ(fs::path("/opt/gmsh"), config.executablePath);
    EXPECT_EQ("gmsh4", config.executableName);
    EXPECT_EQ(
        (std::vector<core::ExporterType>{core::ExporterType::vtk, core::ExporterType::cereal, core::ExporterType::vtk}),
        config.exporter);
    EXPECT_EQ(9000000000LL, config.maxSize);
    EXPECT_EQ(0, config.minEntries);
    EXPECT_EQ(7, config.maxEntries);
    // The relative path is joined to the directory of the configuration file, not to the working
    // directory.
    EXPECT_EQ(dir / "cache/m.db", config.meshCachePath);
    EXPECT_TRUE(config.precalculateStiffnessMatrices);
    EXPECT_EQ(core::DofInitializationType::bcrange, config.dofInitialization);
    EXPECT_FALSE(config.enableSweepStepCache);
}

TEST_F(ConfigFileReader, MeshToolKeysRunInDocumentOrderAndPathsResolveAgainstTheFile)
{
    struct Case {
        std::string text;
        std::function<void(const core::Config&)> check;
    };
    // An absent meshCachePath leaves the default "meshcache.db" unjoined, an absolute one stays as
    // it is, and an empty one yields dir itself. Under meshTool the key selects the tool and the
    // last key wins: gmsh followed by geometry ends as geometry. The values null and 1 are
    // accepted for salome and geometry, and gmsh does not need an executablePath.
    const std::vector<Case> cases = {
        {"{}",
         [](const core::Config& c) {
             EXPECT_TRUE(c.exporter.empty());
             EXPECT_EQ(fs::path("meshcache.db"), c.meshCachePath);
             EXPECT_EQ(10485760, c.maxSize);
         }},
        {R"({"meshTool": {"salome": null}})",
         [](const core::Config& c) { EXPECT_EQ(core::MeshTool::salome, c.meshTool); }},
        {R"({"meshTool": {"gmsh": {"executableName": "g"}, "geometry": 1}})",
         [](const core::Config& c) { EXPECT_EQ(core::MeshTool::geometry, c.meshTool); }},
        {R"({"sweeperType": "mpi"})", [](const core::Config& c) { EXPECT_EQ(core::SweeperType::mpi, c.sweeperType); }},
        {R"({"meshCacheConfig": {"meshCachePath": "/abs/cache.db"}})",
         [](const core::Config& c) { EXPECT_EQ(fs::path("/abs/cache.db"), c.meshCachePath); }},
        {R"({"meshCacheConfig": {"meshCachePath": ""}})",
         [this](const core::Config& c) { EXPECT_EQ(dir, c.meshCachePath); }},
    };
    for (const auto& c : cases) {
        // A new object per case, so that a value set by one text cannot pass for the result of the
        // next.
        core::Config config;
        ASSERT_EQ("", read(c.text, config)) << c.text;
        c.check(config);
    }
}

TEST_F(ConfigFileReader, FailuresCarryTheBinderAndTypeMessages)
{
    // Each enclosing object puts its own line in front, outermost first: a bad dofInitialization
    // reports processingConfig, then dofInitialization, then the cause. An unknown key gets no
    // such line for itself, so the message for 'bogus' at the top level stands alone. A value of
    // the wrong JSON kind gives just the get_value message, even inside meshCacheConfig. Accepted
    // names are listed alphabetically.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1, 2]", "get_value< Object > called on Array Value"},
        {R"({"meshTool": "salome"})", "get_value< Object > called on string Value"},
        {R"({"exporter": "vtk"})", "get_value< Array > called on string Value"},
        {R"({"meshCacheConfig": {"maxSize": 10.0}})", "get_value< integer > called on real Value"},
        {R"({"enableSweepStepCache": 1})", "get_value< boolean > called on integer Value"},
        {R"({"exporter": ["vtu"]})",
         "invalid 'exporter' object\ninvalid 'exporter' instance (vtu), valid instances are { cereal vtk }"},
        {R"({"storageType": "disk"})", "invalid 'storageType' object\ninvalid 'storage type' instance (disk), valid "
                                       "instances are { database file memory }"},
        {R"({"processingConfig": {"dofInitialization": "one"}})",
         "invalid 'processingConfig' object\ninvalid 'dofInitialization' object\ninvalid 'dof initilization type' "
         "instance (one), valid instances are { bcrange random_1 random_bcrange zero }"},
        {R"({"bogus": 1})",
         "unknown variable 'bogus', expected { enableSweepStepCache exporter inputFormat meshCacheConfig meshTool "
         "processingConfig storageType sweeperType }"},
        {R"({"meshTool": {"Gmsh": {}}})",
         "invalid 'meshTool' object\nunknown variable 'Gmsh', expected { geometry gmsh salome }"},
        {R"({"meshTool": {"gmsh": {"executablePath": "."}}})",
         "invalid 'meshTool' object\ninvalid 'gmsh' object\nmissing object 'executableName'"},
        {R"({"meshTool": {"gmsh": {"executableName": "g", "x": 1}}})",
         "invalid 'meshTool' object\ninvalid 'gmsh' object\nunknown variable 'x', expected { executableName "
         "executablePath }"},
        {R"({"meshCacheConfig": {"size": 1}})", "invalid 'meshCacheConfig' object\nunknown variable 'size', expected { "
                                                "maxEntries maxSize meshCachePath minEntries }"},
        {R"({"processingConfig": {"x": 1}})",
         "invalid 'processingConfig' object\nunknown variable 'x', expected { dofInitialization "
         "precalculateStiffnessMatrices }"},
        {R"({"inputFormat": "json", "inputFormat": "xml"})",
         "invalid 'inputFormat' object\nduplicate object 'inputFormat'"},
        // Counts that do not fit their field are refused instead of wrapping around.
        {R"({"meshCacheConfig": {"minEntries": 4294967299}})",
         "invalid 'meshCacheConfig' object\ninvalid 'minEntries' object\ninteger value (4294967299) out of range for a "
         "32-bit integer"},
        {R"({"meshCacheConfig": {"maxSize": 18446744073709551615}})",
         "invalid 'meshCacheConfig' object\ninvalid 'maxSize' object\ninteger value (18446744073709551615) out of "
         "range for a 64-bit integer"},
    };
    // The two oversized counts show what wrapping would do: 4294967299 is 2^32 + 3 and would
    // become 3, and 18446744073709551615 is 2^64 - 1 and would become -1 as a signed 64-bit value.
    for (const auto& [text, message] : cases) {
        core::Config config;
        EXPECT_EQ(message, read(text, config)) << text;
    }
}

TEST_F(ConfigFileReader, MalformedTextAndMissingFileFailAsTheReaderReports)
{
    core::Config config;
    EXPECT_EQ(0u, read(R"({"inputFormat": "xml",)", config).rfind("error parsing json, line 1 col ", 0));
    // Empty text is a syntax error, unlike "{}", which is a valid configuration of defaults.
    EXPECT_EQ(0u, read("", config).rfind("error parsing json, line ", 0));
    // The reads above left the file behind. Calling read again would recreate it, so the reader is
    // called directly, which also lets the catch check the exception type.
    fs::remove(file);
    try {
        readConfigFile(file, config);
        FAIL() << "missing file accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ("file could not be found (" + file.string() + ")", std::string(e.what()));
    }
}

} // namespace
