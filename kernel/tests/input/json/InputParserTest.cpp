/*
 * Feeds small JSON files to the input parser and compares the error text it raises, or the record
 * it returns. messageOf turns a runtime_error into a string, so one check covers the cause, the
 * key path and the file name. The inputs get fixed names in gtest's temporary directory and stay
 * there after the run.
 */
#include "input/InputParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// Only std::runtime_error is caught, so an exception of another kind escapes and fails the calling
// test.
std::string messageOf(const boost::filesystem::path& file, core::InputFormat format = core::InputFormat::json)
{
    try {
        input::InputParser(format).parse(file);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "accepted";
}

TEST(InputParser, UnknownFormatFailsBeforeAnyFileIsTouched)
{
    try {
        // The constructor itself must reject the cast value, as no file has been named yet.
        input::InputParser parser(static_cast<core::InputFormat>(2));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "unsupported input format");
    }
}

TEST(InputParser, EveryReaderFailureBecomesOneMessageNamingTheFile)
{
    const boost::filesystem::path missing = boost::filesystem::path(::testing::TempDir()) / "vanto_no_such_input.json";
    // The path is expected twice: in the reader's own reason and again in the closing "file :"
    // line.
    EXPECT_EQ(messageOf(missing), "parsing exception : file could not be found (" + missing.string() +
                                      ")\nfile : " + missing.string() + "\n");

    const boost::filesystem::path bad = boost::filesystem::path(::testing::TempDir()) / "vanto_bad_input.json";
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before messageOf opens it.
    std::ofstream(bad.string()) << R"({"timeIntegration": 3})";
    EXPECT_EQ(messageOf(bad), "parsing exception : get_value< Object > called on integer Value (at key "
                              "'timeIntegration')\nfile : " +
                                  bad.string() + "\n");
}

// A value of the wrong kind names no key by itself: the reader adds the path of keys it sits at.
TEST(InputParser, ValueOfTheWrongKindNamesItsKeyPath)
{
    const boost::filesystem::path bad = boost::filesystem::path(::testing::TempDir()) / "vanto_string_number.json";
    std::ofstream(bad.string()) << R"({"timeIntegration": {"mode": "steadyState", "maxTimeSteps": 1,
        "oneStepTheta": {"theta": 1, "dt": {"value": "1", "unit": "s"}}}})";
    EXPECT_EQ(messageOf(bad), "parsing exception : get_value< real > called on string Value (at key "
                              "'timeIntegration.oneStepTheta.dt.value')\nfile : " +
                                  bad.string() + "\n");
    // an error that carries its own path (unknown key) gets none added, and no path stays behind
    std::ofstream(bad.string()) << R"({"timeIntegration": {"mode": "steadyState", "maxTimeSteps": 1, "x": 1}})";
    // rfind at position 0 is a prefix check, so whatever follows the unknown key's name is not
    // compared.
    EXPECT_EQ(messageOf(bad).rfind("parsing exception : invalid 'timeIntegration' object\nunknown variable 'x'", 0),
              0u);
}

TEST(InputParser, ReturnsTheParsedRecordUnvalidated)
{
    const boost::filesystem::path file = boost::filesystem::path(::testing::TempDir()) / "vanto_unvalidated.json";
    // mode direct with 5 steps would fail validation; parsing alone accepts it
    std::ofstream(file.string())
        << R"({"timeIntegration": {"mode": "direct", "maxTimeSteps": 5, "oneStepTheta": {"theta": 0.5, "dt": {"value": 1, "unit": "s"}}}})";
    const input::SimulationParameters p = input::InputParser(core::InputFormat::json).parse(file);
    EXPECT_EQ(p.timeIntegration.maxTimeSteps, 5u);
}

} // namespace
