/*
 * Covers reading a tab-separated text file into three columns of fixed order: temperature,
 * voltage, current density. Columns are found by header name, data and units share the column
 * index, and lines holds one entry per data row. Small cases are written to scratch files, the
 * others come from stored fixtures.
 */
#include "input/TORVIKFileParser.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

using Lists = std::vector<std::vector<double>>;

TEST(TORVIKFileParser, ColumnsByNameFromTheHeaderBlocksAbove)
{
    TORVIKFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::fixture("torvik.dat")));
    // surplus values beyond the headers are ignored; the second header block
    // is appended after the first, so its "Voltage " column never counts
    EXPECT_EQ(parser.data, (Lists{{300, 310, 1}, {0.1, 0.2, 2}, {2.5, 3.5, 3}}));
    EXPECT_EQ(parser.units, (std::vector<std::string>{"K", "V", "mA/cm^2"}));
    EXPECT_EQ(parser.getUnit(0), "K");
    EXPECT_EQ(parser.lines, (std::vector<std::size_t>{3, 4, 7}));
}

TEST(TORVIKFileParser, BlankBeforeParenthesisKeepsTheNameAndNoUnitIsRewritten)
{
    TORVIKFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::fixture("torvik_blank_name.dat")));
    // A column without a matching header still gets a 0 for each row and an empty unit, so the
    // three columns keep equal length.
    EXPECT_EQ(parser.data, (Lists{{0}, {0}, {2.5}}));
    EXPECT_EQ(parser.units, (std::vector<std::string>{"", "", "A/m2"}));
}

TEST(TORVIKFileParser, NothingToReadGivesFalse)
{
    TORVIKFileParser parser;
    EXPECT_FALSE(parser.parse(inputtest::fixture("does_not_exist.dat")));
    // A header without numeric rows fails, and so does the reverse below, a numeric row without
    // named columns.
    EXPECT_FALSE(parser.parse(inputtest::scratchFile("torvik_no_rows", "#\tvoltage(V)\ntext only\n")));
    EXPECT_FALSE(parser.parse(inputtest::scratchFile("torvik_no_header", "# no columns here\n1 2 3\n")));
}

TEST(TORVIKFileParser, ColumnNamesIgnoreCase)
{
    TORVIKFileParser parser;
    ASSERT_TRUE(
        parser.parse(inputtest::scratchFile("torvik_case", "#  JMEAN(A/m^2)\tTEMP(K)\t  VOLTAGE(mV)\n4 290 -0.5\n")));
    // The row reads 4 290 -0.5 under current, temperature, voltage, and comes out reordered as
    // 290, -0.5, 4.
    EXPECT_EQ(parser.data, (Lists{{290}, {-0.5}, {4}}));
    EXPECT_EQ(parser.units, (std::vector<std::string>{"K", "mV", "A/m^2"}));
}
