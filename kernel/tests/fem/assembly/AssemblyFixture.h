/*
 * Provides the parameters, meshes and solution fields that the assembly tests run on. The
 * parameters choose the coupling method, and from it a cell builds its meshes, block structure,
 * solution vectors and transfer laws in that order. A block system then ties an assembler to one
 * block of the cell and to a matrix and right-hand side of its own. The assembler is constructed
 * from parts of the cell, so the cell has to outlive it.
 */
#pragma once
// A small two-sheet cell on the unit square for the assembly tests.

#include <memory>
#include <vector>

#include "../../support/CouplingRecords.h"
#include "../../support/GridMesh.h"
#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/GlobalAssembler.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/SimulationParameters.h"

namespace asmtest {

using Law = input::ElectricCouplingLaw;
using Thermal = input::ThermalCouplingLaw;

inline input::SimulationParameters parameters(input::CouplingMethod method, input::TimeIntegrationMode mode,
                                              double dt = 1e-3, double theta = 1.0, Law law = Law::DiodeModel,
                                              Thermal thermal = Thermal::None)
{
    input::SimulationParameters p;
    // Hand formulas in the tests rely on these numbers: 0.5 is the resistance that divides the
    // bottom sheet's stiffness.
    fixtures::twoSheets(p, 10.0, 0.5, 200.0, 50.0);
    p.couplingElectric.method = method;
    input::CouplingParameters::SubdomainCouplingParameters s;
    s.subdomainName = "electrode";
    s.electricCouplingLaw = law;
    s.thermalCouplingLaw = thermal;
    // Ohm, diode and Joule heating data are filled in whatever laws were chosen, so one record
    // serves the different cases. The conductivity 2.0 also appears in the hand formulas.
    fixtures::ohm(s, 2.0);
    fixtures::diode(s);
    fixtures::jouleHeating(s, 200e-9, 0.2, 100.0);
    s.thermalToElectricCouplingParameters.activationEnergy.setValueSI(1e-20);
    s.thermalToElectricCouplingParameters.measurementTemperature.setValueSI(300.0);
    // The list takes a copy, so the record has to be complete by this point.
    p.couplingElectric.subdomainCouplingParameters.push_back(s);
    p.timeIntegration = fixtures::timeIntegration(mode, dt, theta);
    return p;
}

// Electrothermal, one theta step, diode and Joule heating: every local assembler takes part.
inline input::SimulationParameters jouleHeatingTransient(double theta)
{
    return parameters(input::CouplingMethod::FullNewtonThermal, input::TimeIntegrationMode::Transient, 1e-3, theta,
                      Law::DiodeModel, Thermal::JouleHeatingOnlyOpv);
}

// k x k cells on [0, size]^2, quads or two triangles per cell; the left edge as line elements.
inline std::shared_ptr<fem::Mesh> gridMesh(fem::MeshIdentifier id, int k, bool triangles, double size = 1.0)
{
    auto mesh =
        std::make_shared<fem::Mesh>(id == fem::MeshIdentifier::TopElectrode ? "TopElectrode" : "BottomElectrode", id);
    gridtest::addGrid(*mesh, k, k, size, size, triangles);
    auto node = [&](int i, int j) { return gridtest::gridNode(*mesh, k, i, j); };
    // Runs from the upper node to the lower one, the counter-clockwise direction along a left
    // edge. With k = 3 this gives three lines of length 1/3 for size 1.
    for (int j = 0; j < k; ++j)
        mesh->getBoundaryElements().push_back(
            std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{node(0, j + 1), node(0, j)}));
    return mesh;
}

// Everything one assembly needs, built in dependency order by the constructor. It keeps its own
// copy of the parameters, which tests may change between two assemblies.
struct Cell {
    input::SimulationParameters parameters;
    core::Config config;
    fem::Discretization discretization;
    fem::SolverBlockStructurePtr structure;
    std::unique_ptr<fem::TransferLawMap> laws;

    Cell(const input::SimulationParameters& p, int k = 3, bool triangles = true, double size = 1.0) : parameters(p)
    {
        const int method = static_cast<int>(p.couplingElectric.method);
        // Methods 0 and 3 have fields on the top sheet alone, so a bottom mesh would have no block
        // to belong to.
        const bool bottom = method != 0 && method != 3;
        discretization.addMesh(gridMesh(fem::MeshIdentifier::TopElectrode, k, triangles, size));
        if (bottom)
            discretization.addMesh(gridMesh(fem::MeshIdentifier::BottomElectrode, k, triangles, size));
        structure = fem::makeSolverBlockStructure(0, method);
        discretization.setupSolverBlocks(structure);
        // Comes last of the layout steps, because it takes both the block structure and the meshes
        // added above.
        discretization.getSolutionMap()->initialize(structure, *discretization.getMeshes());
        // Uses the member and not the argument, which is often a temporary in the tests.
        laws = std::make_unique<fem::TransferLawMap>(parameters);
    }

    // The second solution is the iterate that the derivative tests perturb; the first is the
    // previous time level.
    fem::Dof& current() { return *discretization.getSolutionMap()->getSecondSolution(); }
    fem::Dof& previous() { return *discretization.getSolutionMap()->getFirstSolution(); }
    fem::Mesh& mesh(fem::MeshIdentifier id) { return *discretization.getMesh(id); }

    // Smooth, distinct values in every field: potentials around 0.5 V, temperatures around 300 K.
    void fill(double shift = 0.0)
    {
        // The first loop writes whole vectors as if they held potentials: 0.2 to 0.4 in the
        // current level, with up to 0.05 more or less in the previous one. The block loop then
        // overwrites the temperature ranges, so the order matters.
        for (fem::Dof* d : {&current(), &previous()}) {
            Eigen::VectorXd& s = *d->getSolutionVector();
            for (Eigen::Index i = 0; i < s.size(); ++i)
                s[i] = 0.3 + 0.1 * std::sin(1.7 * i + shift) + (d == &previous() ? 0.05 * std::cos(i) : 0.0);
            for (unsigned b = 0; b < structure->size(); ++b)
                for (const auto& group : *(*structure)[b])
                    for (const auto& f : group)
                        if (f.solutionQuantity == fem::SolutionQuantity::Temperature) {
                            const auto& q =
                                d->findSolutionQuantityBlock(b, f.meshIdentifier, f.pdeType, f.solutionQuantity);
                            // The end index is exclusive. Temperatures lie between 295 and 305 and
                            // are the same in both time levels.
                            for (auto i = q.start; i < q.end; ++i)
                                s[i] = 300.0 + 5.0 * std::sin(0.9 * i + shift);
                        }
        }
    }
};

// The assembler of one block of a cell, with the matrix and right-hand side it fills.
struct BlockSystem {
    // The member order is relied on: tests unpack this struct by structured binding as matrix,
    // right-hand side, assembler. Both targets also exist before the assembler is constructed and
    // outlive it.
    std::shared_ptr<la::SparseMatrix> matrix = std::make_shared<la::SparseMatrix>();
    std::shared_ptr<Eigen::VectorXd> rhs = std::make_shared<Eigen::VectorXd>();
    fem::GlobalAssembler assembler;

    explicit BlockSystem(Cell& cell, unsigned block = 0)
        : assembler(static_cast<int>(block), *(*cell.structure)[block], cell.discretization, cell.config, *cell.laws)
    {
        assembler.setSystem(*matrix, *rhs);
    }
};

} // namespace asmtest
