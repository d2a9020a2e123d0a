/*
 * Compares the text of printBanner character by character and checks the stream state it leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "core/Banner.h"

namespace {

TEST(Banner, FramesTheTitleAndKeepsLongTitlesWhole)
{
    const std::string frame = "::" + std::string(75, '=') + "::";
    // Titles are padded to 74 columns, giving 79 like the frame; 80 characters stay uncut and
    // unpadded.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Velmora (VANTO)", ":: Velmora (VANTO)" + std::string(74 - 15, ' ') + "::"},
        {"", ":: " + std::string(74, ' ') + "::"},
        {std::string(80, 'x'), ":: " + std::string(80, 'x') + "::"},
    };
    for (const auto& [title, line] : cases) {
        std::ostringstream out;
        printBanner(title, out);
        EXPECT_EQ("\n\n" + frame + "\n" + line + "\n" + frame + "\n\n\n", out.str()) << title;
    }
}

TEST(Banner, LeavesLaterPaddedOutputLeftJustified)
{
    std::ostringstream out;
    printBanner("t", out);
    // Clears the text but keeps the format flags, including left justification.
    out.str("");
    out << std::setw(4) << 7 << "|";
    EXPECT_EQ("7   |", out.str());
}

} // namespace
