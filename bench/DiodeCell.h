/*
 * Fills a parameter set in memory and builds a structured mesh for one sheet, so a benchmark gets
 * its input without a parser or a mesher. The two functions share no state: the parameters carry
 * resistances, diode law and time mode, the mesh carries nodes and elements. A cell takes one
 * gridMesh call per sheet, each with its own identifier, which also picks the mesh name.
 */
#pragma once

// The two-sheet diode cell that the assembly and solve benchmarks both time.
#include <memory>
#include <vector>

#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "input/SimulationParameters.h"

namespace bench {

// Top 10 Ohm/sq, bottom 0.5 Ohm/sq, diode law on the whole area, full Newton, direct mode.
inline input::SimulationParameters diodeCellParameters()
{
    input::SimulationParameters p;
    // The loop runs over addresses, so the writes land in p itself and not in copies of the
    // electrodes; the address also tells which sheet gets 10.0 and which 0.5.
    for (auto* e : {&p.topElectrode, &p.bottomElectrode}) {
        e->enabled = true;
        input::ElectricMaterialParameters m;
        m.rSquare.setValueSI(e == &p.topElectrode ? 10.0 : 0.5);
        e->electricTransfer.addMaterialParameters(m);
    }
    p.couplingElectric.method = input::CouplingMethod::FullNewton;
    input::CouplingParameters::SubdomainCouplingParameters s;
    s.subdomainName = "electrode";
    s.electricCouplingLaw = input::ElectricCouplingLaw::DiodeModel;
    s.thermalCouplingLaw = input::ThermalCouplingLaw::None;
    s.diodeModelParameters.darkSaturationCurrent.setValueSI(1e-6);
    s.diodeModelParameters.shortCircuitCurrent.setValueSI(100.0);
    s.diodeModelParameters.parallelConductivity.setValueSI(0.5);
    s.diodeModelParameters.temperature.setValueSI(300.0);
    s.diodeModelParameters.idealityFactor = 1.8;
    p.couplingElectric.subdomainCouplingParameters.push_back(s);
    p.timeIntegration.mode = input::TimeIntegrationMode::Direct;
    p.timeIntegration.maxTimeSteps = 1;
    return p;
}

// k x k cells on a square of the given side, quads or two triangles per cell; optionally the
// left edge as line elements.
inline std::shared_ptr<fem::Mesh> gridMesh(fem::MeshIdentifier id, int k, double size, bool triangles,
                                           bool leftEdgeLines)
{
    auto mesh =
        std::make_shared<fem::Mesh>(id == fem::MeshIdentifier::TopElectrode ? "TopElectrode" : "BottomElectrode", id);
    auto& nodes = mesh->getNodes();
    nodes.reserve(static_cast<std::size_t>(k + 1) * (k + 1));
    // Nodes go in row by row, so a node's id equals its index in the vector, which the lookup
    // below relies on: with k = 2, node(1, 2) is 2 * 3 + 1 = 7. size * i is formed first, as a
    // double; i / k on its own would be an integer division and give 0 for i < k.
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i <= k; ++i)
            nodes.push_back(std::make_unique<fem::Node>(j * (k + 1) + i, size * i / k, size * j / k, 0.0));
    auto node = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (k + 1) + i)].get(); };
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            if (triangles) {
                // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and list their
                // nodes anticlockwise, like the quad below, which keeps the signed area positive.
                mesh->getElements().push_back(std::make_unique<fem::EleTri3>(
                    2, std::vector<fem::Node*>{node(i, j), node(i + 1, j), node(i + 1, j + 1)}));
                mesh->getElements().push_back(std::make_unique<fem::EleTri3>(
                    2, std::vector<fem::Node*>{node(i, j), node(i + 1, j + 1), node(i, j + 1)}));
            } else {
                mesh->getElements().push_back(std::make_unique<fem::EleQuad4>(
                    2, std::vector<fem::Node*>{node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)}));
            }
        }
    // Each line runs downwards, from j + 1 to j, which carries on the anticlockwise turn of the
    // elements and leaves the sheet on its left.
    if (leftEdgeLines)
        for (int j = 0; j < k; ++j)
            mesh->getBoundaryElements().push_back(
                std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{node(0, j + 1), node(0, j)}));
    return mesh;
}

} // namespace bench
