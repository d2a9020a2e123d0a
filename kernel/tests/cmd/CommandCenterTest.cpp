#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <boost/filesystem.hpp>

#include "cmd/CommandCenter.h"

namespace fs = boost::filesystem;

namespace {

// A configuration file that fails after it set a limit that would not validate must not leave
// that limit in force: the run goes on with the real defaults.
TEST(CommandCenter, FailedConfigurationFileLeavesNoneOfItsSettings)
{
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("vanto-center-%%%%-%%%%");
    fs::create_directories(dir);
    const fs::path inputFile = dir / "run.json";
    const fs::path configFile = dir / "kernel.json";
    const fs::path outputDir = dir / "out";
    std::ofstream(inputFile.string()) << "{}";
    std::ofstream(configFile.string())
        << R"({"meshCacheConfig": {"minEntries": 500}, "meshTool": {"gmsh": {"executableName": "none"}}, "bogus": 1})";

    std::vector<std::string> args = {"vanto-kernel", inputFile.string(), outputDir.string(),
                                     "--config-file=" + configFile.string(), "--validate-only"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    CommandCenter center(CommandLine(static_cast<int>(argv.size()), argv.data()));
    try {
        center.run();
    } catch (const std::invalid_argument& e) {
        FAIL() << "settings of the failed file were kept: " << e.what();
    } catch (const std::logic_error&) {
        // the command itself may not be available; only the configuration matters here
    }

    std::ifstream log((outputDir / "vanto.log").string());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(std::string::npos,
              text.str().find("]: failed to parse config file (unknown variable 'bogus', expected { "));
    fs::remove_all(dir);
}

} // namespace
