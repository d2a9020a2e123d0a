/*
 * Pins how CSVFileParser turns text into columns of doubles and how it refuses input. Fixture
 * files cover row order and paths that cannot be read; scratch files with inline content cover
 * separators and number syntax. A successful parse returns true and fills columns, a missing file
 * returns false, and bad content or a directory throws std::invalid_argument. The tests for
 * unusable paths parse a good file first with the same parser, because its columns must be gone
 * after the failure.
 */
#include "input/CSVFileParser.h"

#include "InputTestSupport.h"
#include "../support/MessageOf.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Columns = std::vector<std::vector<double>>;

TEST(CSVFileParser, MixedSeparatorsEmptyFieldsAndStableSortByFirstColumn)
{
    CSVFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::fixture("mixed_sorted.csv")));
    // the two rows starting with 2 keep their file order
    EXPECT_EQ(parser.columns, (Columns{{1, 2, 2, 3}, {10, 20, 21, 30}, {100, 200, 201, 300}}));
    EXPECT_EQ(parser.lines, (std::vector<std::size_t>{2, 5, 6, 1}));
}

TEST(CSVFileParser, RaggedColumnsStayInFileOrder)
{
    CSVFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::fixture("ragged.csv")));
    // The first column has three values and the second two, so the values do not pair up into full
    // rows, and 3, 1, 2 stays unsorted.
    EXPECT_EQ(parser.columns, (Columns{{3, 1, 2}, {30, 20}}));
}

TEST(CSVFileParser, MissingFileGivesFalseAndNoColumns)
{
    CSVFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::fixture("ragged.csv")));
    EXPECT_FALSE(parser.parse(inputtest::fixture("does_not_exist.csv")));
    EXPECT_TRUE(parser.columns.empty());
}

// A directory opens as a stream but cannot be read: not an empty table.
TEST(CSVFileParser, UnreadablePathGivesFalseAndNoColumns)
{
    CSVFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::fixture("ragged.csv")));
    EXPECT_FALSE(parser.parse(inputtest::fixture("missing.csv")));
    EXPECT_TRUE(parser.columns.empty());
    // a directory is no data file: refused by name before anything is read
    ASSERT_TRUE(parser.parse(inputtest::fixture("ragged.csv")));
    EXPECT_THROW(parser.parse(inputtest::fixture("")), std::invalid_argument);
    EXPECT_TRUE(parser.columns.empty());
}

struct CsvCase {
    const char* name;
    const char* content;
    Columns expected;
};

class CsvContent : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvContent, IsReadIntoColumns)
{
    CSVFileParser parser;
    ASSERT_TRUE(parser.parse(inputtest::scratchFile(GetParam().name, GetParam().content)));
    EXPECT_EQ(parser.columns, GetParam().expected);
}

// Repeated, leading and trailing separators add no columns: ",1;2," gives 1 and 2. A comma
// separates fields even between digits, so "1,5" is two columns and not 1.5. Empty content is
// accepted and gives no columns.
INSTANTIATE_TEST_SUITE_P(
    Input, CsvContent,
    ::testing::Values(CsvCase{"double_comma", "1,,2\n", {{1}, {2}}}, CsvCase{"edge_separators", ",1;2,\n", {{1}, {2}}},
                      CsvCase{"decimal_comma", "1,5\n", {{1}, {5}}}, CsvCase{"empty", "", {}},
                      CsvCase{"exponents_and_signs", "-1.5e-3;+2E2\n.5,7.\n", {{-1.5e-3, .5}, {200, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

class CsvRejected : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(CsvRejected, WithTheParseMessage)
{
    CSVFileParser parser;
    try {
        parser.parse(inputtest::scratchFile(GetParam().first, GetParam().second));
        FAIL() << "accepted " << GetParam().second;
    } catch (const std::invalid_argument& e) {
        const std::string path = ::testing::TempDir() + "vanto_input_" + GetParam().first;
        // With position 0, rfind matches at the start or nowhere, so this is a prefix check; the
        // field text after the opening quote differs from case to case.
        EXPECT_EQ(std::string(e.what()).rfind("Error while parsing CSV file - line 1 of " + path + ": '", 0), 0u)
            << e.what();
    }
}

TEST(CsvRejected, NamesTheLineAndTheField)
{
    CSVFileParser parser;
    const std::wstring file = inputtest::scratchFile("late_text.csv", "0,1\n0.5,2\n1,x2\n");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { parser.parse(file); }),
              "Error while parsing CSV file - line 3 of " + ::testing::TempDir() +
                  "vanto_input_late_text.csv: 'x2' is not a finite number (the table has numbers only, no header "
                  "line)");
}

// Non-finite values are refused as well: they would poison the interpolation tables.
INSTANTIATE_TEST_SUITE_P(Input, CsvRejected,
                         ::testing::Values(std::make_pair("blank_after_comma", "1.0, 2.0\n"),
                                           std::make_pair("title_line", "voltage,current\n1,2\n"),
                                           std::make_pair("dangling_exponent", "1e,2\n"),
                                           std::make_pair("nan", "1,nan\n"), std::make_pair("minus_inf", "-INF,1\n"),
                                           std::make_pair("infinity", "2,infinity\n")),
                         [](const auto& info) { return std::string(info.param.first); });
