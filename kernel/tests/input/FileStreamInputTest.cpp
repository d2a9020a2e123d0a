/*
 * Checks which paths the input readers refuse, with which text, and how a JSON document behaves
 * when it ends exactly at its last byte or too early. The fixture gives each test its own
 * temporary directory and removes it afterwards. The last test sends the same bad paths through
 * the three data file parsers and FileStreamInput, which must all give the same messages.
 */
#include "input/FileStreamInput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "InputTestSupport.h"
#include "input/CSVFileParser.h"
#include "input/DULEMFileParser.h"
#include "input/TORVIKFileParser.h"
#include "input/json/JsonBinder.h"

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Gives "no error" rather than an empty text when the file opens. Exceptions other than
// std::invalid_argument pass through and fail the calling test.
std::string openError(const fs::path& path)
{
    try {
        input::FileStreamInput input(path);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no error";
}

class FileStreamInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random part of the name keeps test runs at the same time out of each other's files.
        dir = fs::temp_directory_path() / fs::unique_path("fsi-%%%%-%%%%");
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text)
    {
        const fs::path file = dir / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(file.string(), std::ios::binary) << text;
        return file;
    }

    fs::path dir;
};

} // namespace

TEST_F(FileStreamInputTest, RejectsWhatIsNotAnExistingRegularFile)
{
    EXPECT_EQ(openError(fs::path()), "empty file path");
    EXPECT_EQ(openError(dir), "file could not be found (" + dir.string() + ")");
    const fs::path missing = dir / "missing.json";
    EXPECT_EQ(openError(missing), "file could not be found (" + missing.string() + ")");
}

TEST_F(FileStreamInputTest, DocumentEndingAtTheLastByteReadsWithoutStreamFailure)
{
    const fs::path file = write("input.json", "{\"a\": {\"b\": [1, 2]}}");
    input::FileStreamInput input(file);
    EXPECT_EQ(input.path, file);
    input::json::Value value;
    input::json::readJsonValue(value, input.stream);
    EXPECT_EQ(value.get_obj()[0].value_.get_obj()[0].name_, "b");
}

TEST_F(FileStreamInputTest, DocumentCutShortIsMalformedText)
{
    // The two closing braces are left out; the array itself is complete.
    const fs::path file = write("cut.json", "{\"a\": {\"b\": [1, 2]");
    input::FileStreamInput input(file);
    input::json::Value value;
    EXPECT_THROW(input::json::readJsonValue(value, input.stream), std::ios_base::failure);
}

// Data files a binder reads must not block on a pipe or stream a device forever.
TEST_F(FileStreamInputTest, DataReadersRefuseWhatIsNotARegularFileOfSaneSize)
{
    const fs::path fifo = dir / "fifo";
    // Opening a pipe for reading waits for a writer, and there is none here, so a reader must
    // check the file type before it opens the file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = dir / "big.csv";
    std::ofstream(big.string()).close();
    // One byte above the limit, reached by resizing so that no content has to be written.
    fs::resize_file(big, input::maxInputFileSize + 1);

    const std::vector<std::function<void(const fs::path&)>> readers{
        [](const fs::path& p) { CSVFileParser().parse(p.wstring()); },
        [](const fs::path& p) { DULEMFileParser().parse(p.wstring()); },
        [](const fs::path& p) { TORVIKFileParser().parse(p.wstring()); },
        [](const fs::path& p) { input::FileStreamInput input(p); },
    };
    for (std::size_t k = 0; k < readers.size(); ++k) {
        for (const fs::path& p : {fifo, fs::path("/dev/zero")}) {
            const std::string what = inputtest::invalidArgumentOf([&] { readers[k](p); });
            EXPECT_EQ(what, "file could not be found (" + p.string() + ")") << "reader " << k;
        }
        EXPECT_EQ(inputtest::invalidArgumentOf([&] { readers[k](big); }), "file too large (" + big.string() + ")")
            << "reader " << k;
    }
}
