/*
 * Checks the process-wide log file: refusal of an empty path, line format, flushing after each
 * record, and whole lines when threads log together. The log is read back from disk while it is
 * still open.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <boost/filesystem.hpp>

#include "core/logging/LogService.h"

namespace fs = boost::filesystem;

namespace {

std::vector<std::string> readLines(const fs::path& file)
{
    std::ifstream in(file.string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(LogService, EmptyPathIsRefusedBeforeAnythingIsInstalled)
{
    try {
        logging::LogService::setLogFile(fs::path());
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("\"\" is not a valid file", e.what());
    }
}

// One sink per process, so the whole behaviour of the installed log is checked in one test.
TEST(LogService, WritesFormattedLinesFlushedAtOnceAndWholeUnderThreads)
{
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("vanto-log-%%%%-%%%%");
    const fs::path file = dir / "nested" / "deeper" / "vanto.log";
    {
        // The comma expression creates the directories before the stream opens the file. The old
        // line must be gone after setLogFile, which the count of one line below proves.
        std::ofstream stale((fs::create_directories(file.parent_path()), file.string()));
        stale << "old run\n";
    }
    logging::LogService::setLogFile(file);

    logging::LogService::log("application startup");
    // Flushed per record: the line is on disk while the sink still holds the file open.
    std::vector<std::string> lines = readLines(file);
    ASSERT_EQ(1u, lines.size());
    const std::regex stamped(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}\]: application startup$)");
    EXPECT_TRUE(std::regex_match(lines[0], stamped)) << lines[0];

    // A line break inside a record is written as it is, so this record takes two lines and the
    // second one has no time stamp.
    logging::LogService::log("first\nsecond");
    logging::LogService::log("");

    const int threads = 8;
    const int perThread = 200;
#pragma omp parallel for num_threads(threads)
    for (int i = 0; i < threads * perThread; ++i) {
        logging::LogService::log("worker line " + std::to_string(i) + " end");
    }

    lines = readLines(file);
    // Four lines come before the workers: startup, "first", "second" and the empty record. With 8
    // * 200 worker lines that makes 1604, so a lost or split record shows in the count.
    ASSERT_EQ(4u + threads * perThread, lines.size());
    EXPECT_TRUE(lines[1].ends_with("]: first"));
    EXPECT_EQ("second", lines[2]);
    EXPECT_TRUE(lines[3].ends_with("]: ")) << lines[3];
    // The pattern must match the whole line, so two records mixed into one line fail here. The
    // order of the numbers is left open, as the threads run in any order.
    const std::regex worker(R"(^\[[^\]]+\]: worker line \d+ end$)");
    for (std::size_t i = 4; i < lines.size(); ++i) {
        ASSERT_TRUE(std::regex_match(lines[i], worker)) << lines[i];
    }
    fs::remove_all(dir);
}

} // namespace
