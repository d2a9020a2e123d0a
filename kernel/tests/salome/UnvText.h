/*
 * Builds .unv mesh files in memory for the loader tests, and lets them be damaged at a chosen
 * line. The constructor writes the fixed header; the chained methods then append datasets, each
 * opened by a begin method, filled with records and closed by end(). Nothing checks that order, so
 * the caller has to keep it, or break it on purpose. Each record takes a predictable number of
 * lines, which is what allows a test to address the result by number before str() joins it into
 * the file's content.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "../support/TestDirectory.h"

namespace salome::test {

// A .unv file as a list of lines (1-based in the accessors), so a test can
// break exactly the line it is about.
class UnvText {
public:
    // The header of units and coordinate system, lines 1 to 17.
    UnvText()
    {
        lines_ = {"    -1",
                  "   164",
                  "         1  SI: Meter (newton)         2",
                  "  1.0000000000000000E+0  1.0000000000000000E+0  1.0000000000000000E+0",
                  "  2.7314999999999998E+2",
                  "    -1",
                  "    -1",
                  "  2420",
                  "         1",
                  "SMESH_Mesh",
                  "         1         0         0",
                  "Global Cartesian Coordinate System",
                  "  1.0000000000000000E+0  0.0000000000000000E+0  0.0000000000000000E+0",
                  "  0.0000000000000000E+0  1.0000000000000000E+0  0.0000000000000000E+0",
                  "  0.0000000000000000E+0  0.0000000000000000E+0  1.0000000000000000E+0",
                  "  0.0000000000000000E+0  0.0000000000000000E+0  0.0000000000000000E+0",
                  "    -1"};
    }

    UnvText& beginNodes() { return add({"    -1", "  2411"}); }
    UnvText& node(unsigned label, double x, double y, double z = 0.0)
    {
        std::ostringstream coordinates;
        // Seventeen significant digits bring any double back unchanged when it is read; the
        // stream's default of six would round it.
        coordinates.precision(17);
        coordinates << "  " << x << "  " << y << "  " << z;
        return add({"  " + std::to_string(label) + "         1         1        11", coordinates.str()});
    }
    UnvText& end() { return add({"    -1"}); }
    UnvText& beginElements() { return add({"    -1", "  2412"}); }
    // A line element takes three lines, one more than the records element() writes, because of the
    // row of zeros between header and nodes.
    UnvText& lineElement(unsigned label, unsigned a, unsigned b)
    {
        return add({"  " + std::to_string(label) + "        11         2         1         7         2",
                    "         0         0         0", "  " + std::to_string(a) + "  " + std::to_string(b)});
    }
    // The last header field is the node count, taken from the list so that both agree: element(5,
    // 41, {1, 2, 3}) gives "  5  41  2  1  7  3" and then "  1  2  3".
    UnvText& element(unsigned label, unsigned id, const std::vector<unsigned>& nodes)
    {
        std::string list;
        for (const unsigned n : nodes) {
            list += "  " + std::to_string(n);
        }
        return add(
            {"  " + std::to_string(label) + "  " + std::to_string(id) + "  2  1  7  " + std::to_string(nodes.size()),
             list});
    }
    UnvText& beginGroups() { return add({"    -1", "  2467"}); }
    // Entries as (code, tag) pairs, two a line.
    UnvText& group(unsigned number, const std::string& name, const std::vector<std::pair<unsigned, unsigned>>& entries)
    {
        // The eighth integer announces the number of entries, not of entry lines. The name is
        // written as given, without padding or quotes.
        add({"  " + std::to_string(number) + "  0  0  0  0  0  0  " + std::to_string(entries.size()), name});
        // Three entries make a line of two and a line of one; the check on i + 1 keeps an odd
        // count from reading past the end. An empty list adds no line.
        for (std::size_t i = 0; i < entries.size(); i += 2) {
            std::string line = entry(entries[i]);
            if (i + 1 < entries.size()) {
                line += entry(entries[i + 1]);
            }
            add({line});
        }
        return *this;
    }

    // The unit square of four nodes, its four edges and two triangles; groups
    // "left" (nodes 1, 4), "bottom" (line 1) and "area" (triangles 5, 6).
    static UnvText square()
    {
        UnvText text;
        text.beginNodes().node(1, 0, 0).node(2, 1, 0).node(3, 1, 1).node(4, 0, 1).end();
        text.beginElements().lineElement(1, 1, 2).lineElement(2, 2, 3).lineElement(3, 3, 4).lineElement(4, 4, 1);
        text.element(5, 41, {1, 2, 3}).element(6, 41, {1, 3, 4}).end();
        text.beginGroups()
            .group(1, "left", {{7, 1}, {7, 4}})
            .group(2, "bottom", {{8, 1}})
            .group(3, "area", {{8, 5}, {8, 6}})
            .end();
        return text;
    }

    // A number outside the text throws std::out_of_range, and so does 0, which wraps round to a
    // huge index. The reference must not be kept across insert or erase.
    std::string& line(std::size_t number) { return lines_.at(number - 1); }
    std::size_t size() const { return lines_.size(); }
    UnvText& erase(std::size_t first, std::size_t last)
    {
        lines_.erase(lines_.begin() + static_cast<long>(first - 1), lines_.begin() + static_cast<long>(last));
        return *this;
    }
    // The new text takes the number before, and later lines move down by one. One past the last
    // line is allowed and appends.
    UnvText& insert(std::size_t before, const std::string& text)
    {
        lines_.insert(lines_.begin() + static_cast<long>(before - 1), text);
        return *this;
    }
    // The last line gets its line end as well, so the file never stops in the middle of a line
    // unless a test cuts it.
    std::string str(const std::string& lineEnd = "\n") const
    {
        std::string out;
        for (const auto& l : lines_) {
            out += l + lineEnd;
        }
        return out;
    }

private:
    static std::string entry(std::pair<unsigned, unsigned> e)
    {
        return "  " + std::to_string(e.first) + "  " + std::to_string(e.second) + "  0  0";
    }
    UnvText& add(std::initializer_list<std::string> more)
    {
        lines_.insert(lines_.end(), more);
        return *this;
    }
    std::vector<std::string> lines_;
};

using TempDir = testsupport::TestDirectory;

// Code that includes this header has to be compiled with VANTO_TEST_DATA_DIR defined as a string.
inline std::string dataFile(const std::string& name) { return std::string(VANTO_TEST_DATA_DIR) + "/" + name; }

} // namespace salome::test
