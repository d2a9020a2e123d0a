/*
 * Gives the meshing tests hand-made DXF drawings, short-hand geometries and access to the details
 * of a raised VANTOException. DxfText gathers entities in one of two streams, depending on whether
 * a block is open, and str() joins them into a whole drawing. For errors, a test first catches the
 * exception with catchGeometryError and then reads its kind or attached values with kindOf and
 * info.
 */
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include "../support/TestDirectory.h"
#include "core/VANTOException.h"
#include "meshing/geometry/GeometryDefinition.h"

namespace meshing::test {

// Builds small text DXF drawings.
class DxfText {
public:
    DxfText& line(double x0, double y0, double x1, double y1)
    {
        // DXF text alternates a group code line with a value line: 0 names the entity, 8 its
        // layer, 10/20/30 the start point and 11/21/31 the end point.
        current() << "0\nLINE\n8\n0\n10\n"
                  << x0 << "\n20\n"
                  << y0 << "\n30\n0.0\n11\n"
                  << x1 << "\n21\n"
                  << y1 << "\n31\n0.0\n";
        return *this;
    }
    DxfText& point(double x, double y)
    {
        current() << "0\nPOINT\n8\n0\n10\n" << x << "\n20\n" << y << "\n30\n0.0\n";
        return *this;
    }
    DxfText& entity(const std::string& text)
    {
        // The text goes in unchanged, so it must consist of whole code and value pairs and end
        // with a newline; otherwise the pairs after it shift.
        current() << text;
        return *this;
    }
    DxfText& circle(double x, double y, double r)
    {
        current() << "0\nCIRCLE\n8\n0\n10\n" << x << "\n20\n" << y << "\n30\n0.0\n40\n" << r << "\n";
        return *this;
    }
    DxfText& text(const std::string& value)
    {
        current() << "0\nTEXT\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n1.0\n1\n" << value << "\n";
        return *this;
    }
    DxfText& insert(const std::string& block, double x = 0.0, double y = 0.0)
    {
        current() << "0\nINSERT\n8\n0\n2\n" << block << "\n10\n" << x << "\n20\n" << y << "\n30\n0.0\n";
        return *this;
    }
    // Following entities go into this block until endBlock().
    DxfText& beginBlock(const std::string& name)
    {
        inBlock_ = true;
        blocks_ << "0\nBLOCK\n8\n0\n2\n" << name << "\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\n" << name << "\n";
        return *this;
    }
    DxfText& endBlock()
    {
        blocks_ << "0\nENDBLK\n8\n0\n";
        inBlock_ = false;
        return *this;
    }
    std::string str() const
    {
        std::string blocks = blocks_.str();
        std::ostringstream out;
        // BLOCKS is written only if a block was begun, and ahead of ENTITIES, whose inserts refer
        // to blocks by name.
        if (!blocks.empty()) {
            out << "0\nSECTION\n2\nBLOCKS\n" << blocks << "0\nENDSEC\n";
        }
        out << "0\nSECTION\n2\nENTITIES\n" << entities_.str() << "0\nENDSEC\n0\nEOF\n";
        return out.str();
    }

private:
    std::ostringstream& current()
    {
        std::ostringstream& out = inBlock_ ? blocks_ : entities_;
        // With 17 significant digits a double reads back unchanged; the stream default of 6 would
        // turn 0.1234567 into 0.123457.
        out.precision(17);
        return out;
    }
    std::ostringstream blocks_;
    std::ostringstream entities_;
    bool inBlock_ = false;
};

using TempDir = testsupport::TestDirectory;

inline std::string dataFile(const std::string& name) { return std::string(VANTO_TEST_DATA_DIR) + "/" + name; }

inline int kindOf(const VANTOException& e)
{
    const auto* kind = boost::get_error_info<VANTOExceptionTypeInfo>(e);
    // A result of 0 stands for an exception that carries no kind.
    return kind != nullptr ? static_cast<int>(*kind) : 0;
}

template <class Tag>
std::optional<typename Tag::value_type> info(const VANTOException& e)
{
    const auto* value = boost::get_error_info<Tag>(e);
    if (value == nullptr) {
        return std::nullopt;
    }
    return *value;
}

// Runs f and returns the VANTOException it raises; fails the test when none comes.
template <class F>
std::optional<VANTOException> catchGeometryError(F&& f)
{
    // Exceptions of other types pass through to the test. The returned copy has the static type
    // VANTOException, so members of a derived class are cut off.
    try {
        f();
    } catch (const VANTOException& e) {
        return e;
    }
    ADD_FAILURE() << "no VANTOException raised";
    return std::nullopt;
}

// Builds a geometry from points and index pairs.
inline GeometryDefinition makeGeometry(const std::vector<std::array<double, 2>>& points,
                                       const std::vector<std::array<int, 2>>& edges)
{
    GeometryDefinition g;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The position in the list becomes the id, and edges name their points by that position,
        // counted from 0. The indices are not checked here.
        g.vertices.push_back({static_cast<int32_t>(i), points[i][0], points[i][1], 0.0});
    }
    for (std::size_t i = 0; i < edges.size(); ++i) {
        g.edges.push_back({static_cast<int32_t>(i), {edges[i][0], edges[i][1]}});
    }
    return g;
}

} // namespace meshing::test
