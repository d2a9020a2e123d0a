/*
 * Tests what the .unv reader accepts, how it sorts groups, and which error each kind of bad input
 * gives. A file that is absent or not regular raises a stream failure, broken numbering a
 * runtime_error, an unsupported kind a logic_error, and a lookup that finds no group an
 * invalid_argument. The content tests start from the same square mesh text, change lines by
 * number, write it to a temporary directory and let the constructor do the reading and checking.
 */
#include <sys/stat.h>

#include <filesystem>
#include <ios>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "../support/MessageOf.h"
#include "UnvText.h"
#include "salome/SalomeMeshData.h"

namespace salome::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SalomeMeshData, MissingFileNamesOnlyTheFile)
{
    TempDir dir;
    const auto path = dir.path() / "sub" / "absent.unv";
    const std::string message = messageOf<std::ios_base::failure>([&] { SalomeMeshData data(path.string()); });
    // the library appends its own words to a stream failure
    EXPECT_EQ(message.rfind("failed to open salome .unv file (absent.unv)", 0), 0u) << message;
    EXPECT_FALSE(contains(message, "sub"));
    // Constructed a second time because messageOf returns only the text, and the error code must
    // be checked too.
    try {
        SalomeMeshData data(path.string());
    } catch (const std::ios_base::failure& e) {
        EXPECT_EQ(e.code(), std::make_error_code(std::io_errc::stream));
    }
}

TEST(SalomeMeshData, RefusesWhatIsNoRegularFile)
{
    TempDir dir;
    const auto fifo = dir.path() / "fifo.unv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // opening it for reading would wait for a writer
    const auto folder = dir.path() / "folder.unv";
    std::filesystem::create_directory(folder);
    // A directory is tried as well because a file stream may open one and fail only on reading.
    for (const auto& path : {fifo, folder}) {
        const std::string message = messageOf<std::ios_base::failure>([&] { SalomeMeshData data(path.string()); });
        EXPECT_EQ(message.rfind("salome .unv file (" + path.filename().string() + ") is not a regular file", 0), 0u)
            << message;
    }
}

TEST(SalomeMeshData, SplitsGroupsIntoNodeAndElementLists)
{
    UnvText text = UnvText::square();
    // Removes the line that closes the group list, so the groups added here continue it until
    // end() closes it again.
    text.erase(59, 59);
    text.group(4, "empty", {})
        .group(5, "mixed", {{7, 2}, {8, 3}})
        .group(6, "area", {{7, 3}})
        .group(7, "Area", {{8, 5}})
        .group(8, "area ", {{8, 6}})
        .end();
    TempDir dir;
    const SalomeMeshData data(dir.write("mesh.unv", text.str()));

    // Node groups are listed first and element groups after them, so "area" number 6 comes before
    // "bottom" and number 3 after it. "empty" has no entry to tell its kind and is left out.
    EXPECT_EQ(data.getConditionNames(),
              (std::vector<std::string>{"left", "mixed", "area", "bottom", "area", "Area", "area "}));
    EXPECT_EQ(data.getCondition("left").labels, (std::vector<int>{1, 4}));
    EXPECT_EQ(data.getCondition("left").number, 1);
    // the first entry decides the kind; later codes are not looked at
    EXPECT_EQ(data.getCondition("mixed").labels, (std::vector<int>{2, 3}));
    // a node list wins over an element list of the same name
    EXPECT_EQ(data.getCondition("area").number, 6);
    // With the flag false only surface element groups count, so the node group of the same name is
    // passed over.
    EXPECT_EQ(data.getElementCondition("area", false).number, 3);
    EXPECT_EQ(data.getNodeCondition("area").number, 6);
    // Names are compared exactly: a capital letter or a trailing blank makes another group.
    EXPECT_EQ(data.getCondition("Area").number, 7);
    EXPECT_EQ(data.getCondition("area ").number, 8);
    EXPECT_EQ(data.getElementCondition("bottom", true).labels, (std::vector<int>{1}));

    const std::string none = "mesh has no condition with name '";
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { data.getCondition("empty"); }), none + "empty'");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { data.getCondition("x"); }), none + "x'");
    // a group of the wrong kind is no answer
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { data.getNodeCondition("bottom"); }), none + "bottom'");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { data.getElementCondition("bottom", false); }), none + "bottom'");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { data.getElementCondition("left", true); }), none + "left'");
}

TEST(SalomeMeshData, RefusesAnUnknownGroupKind)
{
    UnvText text = UnvText::square();
    text.line(52) = "  9  1  0  0  7  4  0  0";
    TempDir dir;
    const auto path = dir.write("mesh.unv", text.str());
    EXPECT_EQ(messageOf<std::logic_error>([&] { SalomeMeshData data(path); }),
              "unsupported .unv condition list type '9'");
}

// `edit` spoils a fresh square in one respect, and `part` is the text that must show up in the
// message.
struct OutOfRange {
    const char* what;
    std::function<void(UnvText&)> edit;
    std::string part;
};

// Labels and tags are list positions later: each one outside the numbering is
// refused with the file, the label and the line.
TEST(SalomeMeshData, ChecksTheNumbering)
{
    const std::vector<OutOfRange> cases = {
        {"node labels out of order", [](UnvText& t) { t.line(22) = "  3  1  1  11"; }, "line 22: node label 3"},
        {"a skipped element label", [](UnvText& t) { t.line(43) = "  7  41  2  1  7  3"; }, "line 43: element label 7"},
        {"a node label past the nodes", [](UnvText& t) { t.line(44) = "  1  2  5"; },
         "line 43: element 5 refers to node 5"},
        {"node label 0", [](UnvText& t) { t.line(33) = "  0  2"; }, "line 31: element 1 refers to node 0"},
        {"a line of three nodes",
         [](UnvText& t) {
             // The node count that ends the header changes together with the label line, so the
             // two agree and only the element type rules them out.
             t.line(31) = "  1  11  2  1  7  3";
             t.line(33) = "1 2 3";
         },
         "line 31: element 1 of type 11 has 3 nodes"},
        {"a triangle of four nodes",
         [](UnvText& t) {
             t.line(43) = "  5  41  2  1  7  4";
             t.line(44) = "1 2 3 4";
         },
         "line 43: element 5 of type 41 has 4 nodes"},
        {"a line element after the surface elements",
         [](UnvText& t) {
             // Label 6 fits the numbering, so only the order is wrong: the binder counts surface
             // elements from the end of the lines, which must therefore come first.
             t.line(45) = "  6  11  2  1  7  3";
             t.line(46) = "  1  2  3";
         },
         "line 45: line element 6 follows the surface elements"},
        {"a node tag past the nodes", [](UnvText& t) { t.line(52) = "  7  1  0  0  7  5  0  0"; },
         "line 52: group 'left' refers to node 5"},
        {"element tag 0", [](UnvText& t) { t.line(55) = "  8  0  0  0"; },
         "line 55: group 'bottom' refers to element 0"},
        {"an element tag past the elements", [](UnvText& t) { t.line(58) = "  8  5  0  0  8  7  0  0"; },
         "line 58: group 'area' refers to element 7"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        UnvText text = UnvText::square();
        c.edit(text);
        const auto path = dir.write("mesh.unv", text.str());
        const std::string message = messageOf<std::runtime_error>([&] { SalomeMeshData data(path); });
        EXPECT_TRUE(contains(message, "invalid salome .unv file (mesh.unv)")) << c.what << ": " << message;
        EXPECT_TRUE(contains(message, c.part)) << c.what << ": " << message;
    }

    UnvText text = UnvText::square();
    // Type 42 is unsupported rather than misnumbered, hence a logic_error. The text opens like the
    // one from createElement, and the line number is given as well.
    text.line(43) = "  5  42  2  1  7  3";
    const auto path = dir.write("quadratic.unv", text.str());
    const std::string message = messageOf<std::logic_error>([&] { SalomeMeshData data(path); });
    EXPECT_EQ(message.rfind("unsupported salome element type (42)", 0), 0u) << message;
    EXPECT_TRUE(contains(message, "line 43")) << message;
}

} // namespace
} // namespace salome::test
