/*
 * Checks which .unv texts SalomeMeshData loads, what records it makes of them, and which message
 * it throws for the rest. The usual path is to take UnvText::square(), edit it by line number,
 * write it to a temporary directory and construct the loader on that path; loadError does the last
 * two steps and hands back the message. Failures come in two forms, one that names the file and
 * one that names a line. The line numbers in the edits and in the expected messages rest on the
 * layout square() produces, so a change there moves them all.
 */
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "../support/MessageOf.h"
#include "UnvText.h"
#include "salome/SalomeMeshData.h"

namespace salome::test {
namespace {

// Loading happens in the constructor, so building the object is enough to provoke the failure. The
// fixed name mesh.unv is the one QuietFailureNamesTheFile expects in its message, without the
// directory.
std::string loadError(const std::string& text)
{
    TempDir dir;
    const auto path = dir.write("mesh.unv", text);
    return messageOf<std::runtime_error>([&] { SalomeMeshData data(path); });
}

// Lines count from 1, as in UnvText::line, so the number given to an edit can be used here
// unchanged.
std::string lineError(std::size_t line) { return "failed to parse .unv file - error on line " + std::to_string(line); }

TEST(UnvGrammar, ReadsTheMinimalFile)
{
    TempDir dir;
    const SalomeMeshData data(dir.write("mesh.unv", UnvText::square().str()));
    ASSERT_EQ(data.nodes.size(), 4u);
    EXPECT_EQ(data.nodes[2].label, 3u);
    EXPECT_DOUBLE_EQ(data.nodes[2].point.x, 1.0);
    EXPECT_DOUBLE_EQ(data.nodes[2].point.y, 1.0);
    ASSERT_EQ(data.elements.size(), 6u);
    EXPECT_EQ(data.elements[0].feDescriptorId, 11u);
    // The first element is the edge from node 1 to node 2, and index 5 is the second triangle,
    // because the four edges come before the two triangles.
    EXPECT_EQ(data.elements[0].nodeLabels, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(data.elements[5].feDescriptorId, 41u);
    EXPECT_EQ(data.elements[5].nodeLabels, (std::vector<unsigned>{1, 3, 4}));
    EXPECT_EQ(data.getNumberOfLineElements(), 4u);
    ASSERT_EQ(data.conditions.size(), 3u);
    EXPECT_EQ(data.conditions[2].name, "area");
    EXPECT_EQ(data.conditions[2].entityCount, 2u);
    // The second pair of "area" is written as (8, 6): the code comes first in the file and lands
    // in entityTypeCode, the tag follows and lands in entityTag.
    EXPECT_EQ(data.conditions[2].entities[1].entityTag, 6u);
    EXPECT_EQ(data.conditions[2].entities[1].entityTypeCode, 8u);

    // without the groups dataset, and with text after the last dataset read
    UnvText noGroups = UnvText::square();
    noGroups.erase(48, 59).insert(48, "    -1").insert(49, "  2414").insert(50, "anything at all");
    const SalomeMeshData plain(dir.write("plain.unv", noGroups.str()));
    EXPECT_TRUE(plain.conditions.empty());
    EXPECT_TRUE(plain.getConditionNames().empty());
}

TEST(UnvGrammar, QuietFailureNamesTheFile)
{
    const std::string quiet = "failed to parse salome .unv file (mesh.unv)";
    EXPECT_EQ(loadError(""), quiet);
    EXPECT_EQ(loadError("\n" + UnvText::square().str()), quiet);
    UnvText text = UnvText::square();
    text.line(1) = "  -2";
    EXPECT_EQ(loadError(text.str()), quiet);
    text = UnvText::square();
    text.line(2) = "  165";
    EXPECT_EQ(loadError(text.str()), quiet);
    // The literal is split after \x7f because E is a hex digit and would otherwise join the
    // escape. The length 10 is passed since the bytes end in three zeros, and a plain C string
    // would stop at the first of them.
    EXPECT_EQ(loadError(std::string("\x7f"
                                    "ELF\x02\x01\x01\0\0\0",
                                    10)),
              quiet);
}

struct Broken {
    const char* what;
    std::function<void(UnvText&)> edit;
    std::size_t line;
};

TEST(UnvGrammar, ExpectationFailuresNameTheirLine)
{
    const std::vector<Broken> cases = {
        {"junk after the first delimiter", [](UnvText& t) { t.line(1) = "  -1 x"; }, 1},
        {"another unit system", [](UnvText& t) { t.line(3) = "  1  SI: Millimeter (newton)  2"; }, 3},
        {"no coordinate system dataset", [](UnvText& t) { t.erase(7, 17); }, 7},
        {"another mesh name", [](UnvText& t) { t.line(10) = "SMESH_Mesh_2"; }, 10},
        {"a node line with the label only", [](UnvText& t) { t.line(22) = "  2"; }, 22},
        {"two coordinates", [](UnvText& t) { t.line(21) = "  1.0  0.0"; }, 21},
        {"four coordinates", [](UnvText& t) { t.line(21) = "  1.0  0.0  0.0  0.0"; }, 21},
        {"a Fortran exponent", [](UnvText& t) { t.line(21) = "  1.0D+00  0.0  0.0"; }, 21},
        {"a signed label", [](UnvText& t) { t.line(22) = "  +3  1  1  11"; }, 22},
        {"no line element", [](UnvText& t) { t.erase(31, 42); }, 29},
        {"a line element after a triangle",
         [](UnvText& t) {
             t.erase(40, 42);
             t.insert(44, "  4        11         2         1         7         2");
             t.insert(45, "         0         0         0");
             t.insert(46, "  4  1");
         },
         45},
        {"element nodes on two lines",
         [](UnvText& t) {
             t.line(46) = "  1  3";
             t.insert(47, "  4");
         },
         45},
        {"a blank group name", [](UnvText& t) { t.line(51) = "   \t "; }, 51},
        {"an empty group name", [](UnvText& t) { t.line(51) = ""; }, 51},
        {"a group header of nine integers", [](UnvText& t) { t.line(50) = "  1  0  0  0  0  0  0  0  2"; }, 50},
        {"a group entry line short of one entry", [](UnvText& t) { t.line(52) = "  7  1  0  0"; }, 52},
        {"an empty line between datasets", [](UnvText& t) { t.insert(18, ""); }, 18},
        {"elements before nodes",
         [](UnvText& t) {
             std::vector<std::string> nodes;
             for (std::size_t i = 18; i <= 28; ++i) {
                 nodes.push_back(t.line(i));
             }
             t.erase(18, 28);
             for (std::size_t i = 0; i < nodes.size(); ++i) {
                 t.insert(37 + i, nodes[i]);
             }
         },
         18},
    };
    for (const auto& c : cases) {
        UnvText text = UnvText::square();
        c.edit(text);
        EXPECT_EQ(loadError(text.str()), lineError(c.line)) << c.what;
    }

    // the last delimiter without its line feed
    std::string text = UnvText::square().str();
    // str() ends the last line with a line feed too, so dropping one character leaves the
    // delimiter itself whole and removes only its line end.
    text.pop_back();
    EXPECT_EQ(loadError(text), lineError(59));
}

TEST(UnvGrammar, ReadsRealsAndOddGroups)
{
    UnvText text = UnvText::square();
    // Covers an upper-case exponent, a lower-case one with a negative value, and a number without
    // a decimal point.
    text.line(21) = "  1.0E+00  -2.5e-3  0";
    // Removing the closing delimiter reopens the groups dataset, so the new groups follow "area"
    // and end() closes it again.
    text.erase(59, 59);
    // Three entries give one full line and one half line. The empty group has no entry line at
    // all, so "last" shows that reading picks up correctly at the next header.
    text.group(4, "odd", {{7, 1}, {7, 2}, {7, 3}}).group(5, "none", {}).group(6, "last", {{7, 4}}).end();
    TempDir dir;
    const SalomeMeshData data(dir.write("mesh.unv", text.str()));
    EXPECT_DOUBLE_EQ(data.nodes[0].point.x, 1.0);
    EXPECT_DOUBLE_EQ(data.nodes[0].point.y, -2.5e-3);
    ASSERT_EQ(data.conditions.size(), 6u);
    EXPECT_EQ(data.conditions[3].entities.size(), 3u);
    EXPECT_EQ(data.conditions[3].entities[2].entityTag, 3u);
    EXPECT_TRUE(data.conditions[4].entities.empty());
    EXPECT_EQ(data.conditions[5].name, "last");
}

// Windows line ends read like the others: same records, no carriage return in
// a name, and the same line numbers in failures.
TEST(UnvGrammar, CarriageReturnLineFeed)
{
    UnvText text = UnvText::square();
    // Leading blanks are dropped from a name and trailing ones kept. The blanks at the end
    // therefore also show that the carriage return behind them was removed.
    text.line(51) = "  left  ";
    TempDir dir;
    const SalomeMeshData data(dir.write("mesh.unv", text.str("\r\n")));
    EXPECT_EQ(data.nodes.size(), 4u);
    EXPECT_EQ(data.elements.size(), 6u);
    EXPECT_EQ(data.getConditionNames(), (std::vector<std::string>{"left  ", "bottom", "area"}));

    text.line(21) = "  1.0  0.0";
    EXPECT_EQ(loadError(text.str("\r\n")), lineError(21));
}

} // namespace
} // namespace salome::test
