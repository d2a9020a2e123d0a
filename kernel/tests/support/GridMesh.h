#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "fem/EleQuad4.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/Node.h"

namespace gridtest {

// Node (i, j) of a grid nx cells wide: index j * (nx + 1) + i.
inline fem::Node* gridNode(fem::Mesh& mesh, int nx, int i, int j)
{
    return mesh.getNodes()[static_cast<std::size_t>(j * (nx + 1) + i)].get();
}

// (nx + 1) x (ny + 1) nodes, row by row, at position(i, j) = {x, y}.
template <class Position>
void addGridNodes(fem::Mesh& mesh, int nx, int ny, Position position)
{
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const auto [x, y] = position(i, j);
            mesh.getNodes().push_back(std::make_unique<fem::Node>(j * (nx + 1) + i, x, y, 0.0));
        }
}

// Cell (i, j) as two counter-clockwise triangles split along its rising diagonal.
inline void addGridTriangles(fem::Mesh& mesh, int nx, int i, int j)
{
    auto n = [&](int a, int b) { return gridNode(mesh, nx, a, b); };
    mesh.getElements().push_back(
        std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{n(i, j), n(i + 1, j), n(i + 1, j + 1)}));
    mesh.getElements().push_back(
        std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{n(i, j), n(i + 1, j + 1), n(i, j + 1)}));
}

// Cell (i, j) as one counter-clockwise quad.
inline void addGridQuad(fem::Mesh& mesh, int nx, int i, int j)
{
    auto n = [&](int a, int b) { return gridNode(mesh, nx, a, b); };
    mesh.getElements().push_back(std::make_unique<fem::EleQuad4>(
        2, std::vector<fem::Node*>{n(i, j), n(i + 1, j), n(i + 1, j + 1), n(i, j + 1)}));
}

// nx x ny cells on [0, lx] x [0, ly], two triangles or one quad each; no boundary elements.
inline void addGrid(fem::Mesh& mesh, int nx, int ny, double lx, double ly, bool triangles = true)
{
    addGridNodes(mesh, nx, ny, [&](int i, int j) { return std::pair{lx * i / nx, ly * j / ny}; });
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (triangles)
                addGridTriangles(mesh, nx, i, j);
            else
                addGridQuad(mesh, nx, i, j);
        }
}

} // namespace gridtest
