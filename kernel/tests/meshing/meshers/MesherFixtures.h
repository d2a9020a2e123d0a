#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "meshing/geometry/GeometryDefinition.h"
#include "meshing/geometry/MeshDefinition.h"

// Geometry and mesh look-ups shared by the mesher tests.
namespace meshing::test {

// Outer square 0..4 with an inner square 1..2 x 1..2 (edges 4..7); one subdomain group per name,
// in the given order, the one called innerName holding the inner edges and a named vertex inside.
inline GeometryDefinition squareWithInner(const std::string& innerName, const std::vector<std::string>& subdomains)
{
    GeometryDefinition g;
    g.vertices = {{0, 0, 0, 0}, {1, 4, 0, 0}, {2, 4, 4, 0}, {3, 0, 4, 0},
                  {4, 1, 1, 0}, {5, 2, 1, 0}, {6, 2, 2, 0}, {7, 1, 2, 0}};
    g.edges = {{0, {0, 1}}, {1, {1, 2}}, {2, {2, 3}}, {3, {3, 0}}, {4, {4, 5}}, {5, {5, 6}}, {6, {6, 7}}, {7, {7, 4}}};
    for (const auto& name : subdomains) {
        g.groups.push_back({name, 1, name == innerName ? std::vector<int>{4, 5, 6, 7} : std::vector<int>{}});
    }
    if (!innerName.empty()) {
        g.namedVertices.push_back({innerName, 1, 1.5, 1.5, 0});
    }
    return g;
}

template <class Mesher>
Mesher mesherFor(const GeometryDefinition& geometry)
{
    Mesher mesher;
    mesher.setGeometry(geometry);
    mesher.buildGeometry();
    return mesher;
}

inline const MeshDefinition::BoundaryConditionDef* findCondition(const MeshDefinition& mesh, const std::string& name,
                                                                 int type)
{
    for (const auto& bc : mesh.boundaryConditions) {
        if (bc.name == name && bc.type == type) {
            return &bc;
        }
    }
    return nullptr;
}

// The (name, type) of each boundary condition, in order.
inline std::vector<std::pair<std::string, int>> conditionKinds(const MeshDefinition& mesh)
{
    std::vector<std::pair<std::string, int>> kinds;
    for (const auto& bc : mesh.boundaryConditions) {
        kinds.emplace_back(bc.name, bc.type);
    }
    return kinds;
}

// The conditions a meshed basic rectangle carries: its corners and edges as nodes, then its edges as lines.
inline const std::vector<std::pair<std::string, int>> basicRectConditionKinds = {
    {"vertex1", 0}, {"vertex2", 0}, {"vertex3", 0}, {"vertex4", 0}, {"edge1", 0}, {"edge2", 0},
    {"edge3", 0},   {"edge4", 0},   {"edge1", 1},   {"edge2", 1},   {"edge3", 1}, {"edge4", 1}};

inline std::vector<const MeshDefinition::ElementDef*> triangles(const MeshDefinition& mesh)
{
    std::vector<const MeshDefinition::ElementDef*> result;
    for (const auto& e : mesh.elements) {
        if (e.type == 1) {
            result.push_back(&e);
        }
    }
    return result;
}

inline std::array<double, 2> centroid(const MeshDefinition& mesh, const MeshDefinition::ElementDef& e)
{
    double x = 0;
    double y = 0;
    for (int n : e.nodes) {
        x += mesh.nodes.at(n).x / 3;
        y += mesh.nodes.at(n).y / 3;
    }
    return {x, y};
}

} // namespace meshing::test
