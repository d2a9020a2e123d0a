#include "input/FileStreamInput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "input/json/JsonBinder.h"

namespace fs = boost::filesystem;

namespace {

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
        dir = fs::temp_directory_path() / fs::unique_path("fsi-%%%%-%%%%");
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text)
    {
        const fs::path file = dir / name;
        std::ofstream(file.string(), std::ios::binary) << text;
        return file;
    }

    fs::path dir;
};

}  // namespace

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
    json_spirit::Value value;
    input::json::readJsonValue(value, input.stream);
    EXPECT_EQ(value.get_obj()[0].value_.get_obj()[0].name_, "b");
}

TEST_F(FileStreamInputTest, DocumentCutShortIsMalformedText)
{
    const fs::path file = write("cut.json", "{\"a\": {\"b\": [1, 2]");
    input::FileStreamInput input(file);
    json_spirit::Value value;
    EXPECT_THROW(input::json::readJsonValue(value, input.stream), std::ios_base::failure);
}
