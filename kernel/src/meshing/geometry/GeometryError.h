#pragma once

#include <array>
#include <optional>
#include <string>

namespace meshing {

// Error kinds of the geometry front end, as VANTOException kind values.
enum GeometryErrorKind : int {
    kCannotCompletePolygon = 4,
    kDuplicateLines = 5,
    kFileError = 6,
    kDxfReadFailed = 7,
    kDxfTraversalFailed = 8,
    kUnsupportedEntities = 9,
    kZeroLengthLine = 10,
    kCrossingEdges = 11,
    kMultipleOuterPolygons = 12,
    kNoOuterPolygon = 13,
    kInvalidPolygon = 14,
    kOuterPolygonTouchesItself = 15,
    kEdgeNodeCount = 16,
    kDuplicateEdges = 17,
    kVertexOnEdge = 18,
    kChainsDoNotJoin = 21,
    kSecondSubdomainPoint = 22,
    kNoUniqueOuterEdge = 23,
    kNoUniqueInnerEdge = 24,
};

// Collects the error information of one geometry fault and raises it as a
// VANTOException without source location.
class GeometryError {
public:
    explicit GeometryError(int kind) : kind_(kind) {}

    GeometryError& point1(double x, double y);
    GeometryError& point2(double x, double y);
    GeometryError& point3(double x, double y);
    GeometryError& text(const std::string& value);
    GeometryError& int1(int value);
    GeometryError& fileName(const std::string& value);
    // polylines, texts, circles, arcs, lightweight polylines, ellipses,
    // splines, other
    GeometryError& unsupportedCounts(const std::array<int, 8>& counts);

    [[noreturn]] void raise() const;

private:
    int kind_;
    std::optional<std::array<double, 2>> points_[3];
    std::optional<std::string> text_;
    std::optional<int> int1_;
    std::optional<std::string> fileName_;
    std::optional<std::array<int, 8>> counts_;
};

} // namespace meshing
