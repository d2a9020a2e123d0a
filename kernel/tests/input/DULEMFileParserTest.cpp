#include "input/DULEMFileParser.h"

#include "InputTestSupport.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

using Lists = std::vector<std::vector<double>>;

TEST(DULEMFileParser, PairsPerTemperatureFromUnorderedHeadersWithUnitRewriting)
{
    DULEMFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::fixture("dulem_two_temps.dat")));
    // values without a header (9.9) and an incomplete pair (0.6) are not read;
    // the header with a decimal temperature is ignored
    EXPECT_EQ(parser.data, (Lists{{300, 310, 300, 310, 300}, {0.1, 0.2, 0.3, 0.4, 0.5}, {2.5, 3.5, 4.5, 5.5, 6.5}}));
    EXPECT_EQ(parser.units, (std::vector<std::string>{"K", "V", "mA/cm^2"}));
    EXPECT_EQ(parser.getUnit(2), "mA/cm^2");
    // the file line of each point, for messages about a point
    EXPECT_EQ(parser.lines, (std::vector<std::size_t>{7, 7, 8, 8, 9}));
}

TEST(DULEMFileParser, HeadersWithoutDataAreAnIllegalFile)
{
    // with empty lines (rows without values) and without any line after the headers
    for (const char* name : {"dulem_headers_only.dat", "dulem_headers_no_rows.dat"}) {
        DULEMFileParser parser;
        EXPECT_EQ(inputtest::invalidArgumentOf([&] { parser.parse(inputtest::fixture(name)); }), "Illegal DULEM file")
            << name;
    }
}

struct DulemCase {
    const char* name;
    const char* content;
    bool read;
    Lists data;
    std::vector<std::string> units;
};

class DulemContent : public ::testing::TestWithParam<DulemCase> {};

TEST_P(DulemContent, IsRead)
{
    const DulemCase& c = GetParam();
    DULEMFileParser parser;
    ASSERT_EQ(parser.parse(inputtest::scratchFile(c.name, c.content)), c.read);
    if (c.read) {
        EXPECT_EQ(parser.data, c.data);
        EXPECT_EQ(parser.units, c.units);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Input, DulemContent,
    ::testing::Values(
        DulemCase{"single_point",
                  "# Column 1: 300 K, Device voltage (V)\n# Column 2: 300 K, Device current (mA/cm2)\n0.1 2.5\n",
                  true,
                  {{300}, {0.1}, {2.5}},
                  {"K", "V", "mA/cm^2"}},
        DulemCase{"si_current_unit",
                  "# Column 1: 25 C, Device current (A/m2)\n# Column 2: 25C, Device voltage (mV)\n3 4\n",
                  true,
                  {{25}, {4}, {3}},
                  {"C", "mV", "A/m^2"}},
        // neither the caret form nor an unknown quantity is recognised as a unit to rewrite
        DulemCase{"caret_unit_header_ignored",
                  "# Column 1: 300 K, Device voltage (V)\n# Column 2: 300 K, Device current (mA/cm^2)\n"
                  "# Column 2: 300 K, Device power (W)\n0.1 2.5\n",
                  true,
                  {{300}, {0.1}, {0}},
                  {"K", "V", ""}},
        DulemCase{"no_header", "# just a comment\n0.1 2.5\n", false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DULEMFileParser, MissingFileAndOversizedColumnNumber)
{
    DULEMFileParser parser;
    EXPECT_FALSE(parser.parse(inputtest::fixture("does_not_exist.dat")));
    // a damaged file, named as such, not a bare conversion error
    const std::wstring path =
        inputtest::scratchFile("huge_column", "# Column 99999999999: 300 K, Device voltage (V)\n1 2\n");
    const std::string what = inputtest::invalidArgumentOf([&] { parser.parse(path); });
    EXPECT_EQ(what.rfind("Illegal DULEM file (" + std::string(path.begin(), path.end()) + ")", 0), 0u) << what;
}
