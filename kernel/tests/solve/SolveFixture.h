/*
 * Builds a device of one or two rectangular sheets and takes it through numbering, start values
 * and a solve. parameters() makes the input, and Device copies it, meshes the sheets and keeps the
 * discretization, laws and storage that a run needs. A test then adds Dirichlet or Neumann
 * conditions and calls either solve() or the free function initialise(), so conditions have to be
 * added first. potential() reads the result back by electrode and node.
 */
#pragma once
// Rectangular two-sheet devices built in the test, solved through the solve driver.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "../support/CouplingRecords.h"
#include "../support/GridMesh.h"
#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/EleLine2.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/StartupCurve.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "info/SimulationInfo.h"
#include "input/SimulationParameters.h"
#include "solve/ElecTransferSimulation.h"
#include "solve/InitialValues.h"
#include "storage/StorageManager.h"

namespace solvetest {

using Law = input::ElectricCouplingLaw;
using Method = input::CouplingMethod;

// One subdomain covers the coupling, and the Ohm and diode helpers both run whichever law is
// chosen, so a test can switch the law without further input. The solver limit is an absolute L2
// residual of 1e-11 within 30 iterations, and there is a single direct time step.
inline input::SimulationParameters parameters(Method method, Law law, double rTop, double rBottom)
{
    input::SimulationParameters p;
    fixtures::twoSheets(p, rTop, rBottom, 100.0, 100.0);
    p.couplingElectric.method = method;
    input::CouplingParameters::SubdomainCouplingParameters s;
    s.subdomainName = "electrode";
    s.electricCouplingLaw = law;
    fixtures::ohm(s, 1.0);
    fixtures::diode(s);
    p.couplingElectric.subdomainCouplingParameters.push_back(s);
    p.couplingElectric.convergenceParameters.type = input::ConvergenceType::AbsoluteResidual;
    p.couplingElectric.convergenceParameters.norm = input::NormType::L2;
    p.couplingElectric.convergenceParameters.tolerance = 1e-11;
    p.couplingElectric.convergenceParameters.maxIterations = 30;
    p.timeIntegration.mode = input::TimeIntegrationMode::Direct;
    p.timeIntegration.maxTimeSteps = 1;
    p.timeIntegration.oneStepTheta.theta = 1.0;
    return p;
}

// nx × ny cells of two triangles on [0, length] × [0, width].
inline std::shared_ptr<fem::Mesh> rectangle(fem::MeshIdentifier id, int nx, int ny, double length, double width)
{
    // Any id other than TopElectrode gets the bottom electrode's name.
    auto mesh =
        std::make_shared<fem::Mesh>(id == fem::MeshIdentifier::TopElectrode ? "TopElectrode" : "BottomElectrode", id);
    gridtest::addGrid(*mesh, nx, ny, length, width);
    // Finds a node by column i and row j, so nx is the right edge. The pointers are plain ones
    // into the mesh, which keeps the nodes; the line elements made from them stay in the same mesh
    // and so cannot outlive them.
    auto node = [&](int i, int j) { return gridtest::gridNode(*mesh, nx, i, j); };
    // The right edge as line elements, for boundary fluxes.
    for (int j = 0; j < ny; ++j)
        mesh->getBoundaryElements().push_back(
            std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{node(nx, j), node(nx, j + 1)}));
    return mesh;
}

struct Device {
    input::SimulationParameters parameters;
    core::Config config;
    fem::Discretization discretization;
    std::unique_ptr<fem::TransferLawMap> laws;
    SimulationInfo info;
    std::shared_ptr<StorageManager> storage;
    meshing::MeshRefinementDefinition refinement;
    // Off by default, so conditions act at full value. A test that wants a ramp must replace the
    // curve before adding conditions, since each is handed the curve held at that time.
    std::shared_ptr<fem::StartupCurve> curve = std::make_shared<fem::StartupCurve>(false, 0);
    double length, width;
    int nx, ny;

    Device(const input::SimulationParameters& p, int nx_, int ny_, double length_ = 1.0, double width_ = 0.1)
        : parameters(p), length(length_), width(width_), nx(nx_), ny(ny_)
    {
        const int method = static_cast<int>(p.couplingElectric.method);
        discretization.addMesh(rectangle(fem::MeshIdentifier::TopElectrode, nx, ny, length, width));
        // For the coupling methods numbered 0 and 3 only the top sheet is meshed, so tests with
        // these must not ask for the bottom electrode.
        if (method != 0 && method != 3)
            discretization.addMesh(rectangle(fem::MeshIdentifier::BottomElectrode, nx, ny, length, width));
        // Uses the device's own copy of the parameters, as the argument p is often a temporary
        // that is gone after construction.
        laws = std::make_unique<fem::TransferLawMap>(parameters);
        config.outputDirectory = "/tmp/unused-output";
        storage = std::make_shared<StorageManager>(core::StorageType::memory, config.outputDirectory);
    }

    fem::Mesh& mesh(fem::MeshIdentifier id) { return *discretization.getMesh(id); }

    // A Dirichlet potential on the nodes that `where` selects.
    std::shared_ptr<fem::DirichletCondition> dirichlet(fem::MeshIdentifier id, double value,
                                                       const std::function<bool(const fem::Node&)>& where,
                                                       fem::BoundaryGeomType type = fem::BoundaryGeomType::Line)
    {
        input::DirichletConditionParameters dp(static_cast<int>(type), "contact", static_cast<int>(id),
                                               fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
        dp.setValueSI(value);
        dp.unit = "V";
        auto c = std::make_shared<fem::DirichletCondition>(dp, curve);
        std::vector<fem::Node*> nodes;
        // The predicate alone decides which nodes belong; `type` is only passed on to the
        // condition. Selecting no node is allowed and still registers the condition with its
        // value. Nothing is checked for overlap, so two conditions may share a node.
        for (const auto& n : mesh(id).getNodes())
            if (where(*n))
                nodes.push_back(n.get());
        c->setEntities(nodes);
        discretization.getConditionMap()->getDirichletConditionList().push_back(c);
        return c;
    }
    void leftEdge(fem::MeshIdentifier id, double value)
    {
        // The small margin takes in edge nodes whose computed coordinate is off by rounding; it is
        // far below the cell size of these devices.
        dirichlet(id, value, [](const fem::Node& n) { return n.getX() < 1e-12; });
    }
    void rightEdge(fem::MeshIdentifier id, double value)
    {
        // A local copy lets the lambda capture the number itself instead of the device.
        const double l = length;
        dirichlet(id, value, [l](const fem::Node& n) { return n.getX() > l - 1e-12; });
    }

    // A current per length into the sheet along the right edge.
    void rightEdgeFlux(fem::MeshIdentifier id, double amperePerMetre)
    {
        input::NeumannConditionParameters np(static_cast<int>(fem::BoundaryGeomType::Line), "flux",
                                             static_cast<int>(id), fem::PdeType::ElectricTransfer,
                                             fem::SolutionQuantity::Potential);
        np.values = {amperePerMetre};
        np.unit = "A/m";
        auto c = std::make_shared<fem::NeumannCondition>(np, curve);
        std::vector<fem::Element*> edges;
        // Takes every boundary element of the mesh. That equals the right edge only because
        // rectangle() adds no others; further boundary elements would receive the flux as well.
        for (const auto& e : mesh(id).getBoundaryElements())
            edges.push_back(e.get());
        c->setEntities(edges);
        discretization.getConditionMap()->getNeumannConditionList().push_back(c);
    }

    // One step of a sweep when sweepStep is given.
    void solve(solve::SweepStep* sweepStep = nullptr)
    {
        // Put together anew on each call, so conditions added since the last solve take part. The
        // laws are still those built in the constructor.
        const solve::StepContext step{parameters, config, discretization, *laws, storage, &info, refinement};
        solve::runElecTransferSimulation(step, sweepStep);
    }

    // Potential of node k of an electrode in the current solution.
    double potential(fem::MeshIdentifier id, std::size_t k)
    {
        // The coupling method decides which solver block holds an electrode's potential, so the
        // blocks are searched in turn and the first match is used. The offsets found there turn
        // the node number k into a position in the whole vector.
        const fem::Dof& dof = *discretization.getSolutionMap()->getSecondSolution();
        for (unsigned b = 0; b < dof.getSolverBlocks().size(); ++b)
            if (const auto* o =
                    dof.findOffsets(b, id, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential))
                return (*dof.getSolutionVector())[fem::Dof::globalIndex(*o, static_cast<std::uint32_t>(k))];
        // Reached when no block holds this potential. A NaN fails any EXPECT_NEAR, so a wrong
        // electrode shows up as a failed test and not as a believable 0.
        return std::nan("");
    }
};

// Numbers the device for its coupling method and fills the start values.
inline fem::SolverBlockStructurePtr initialise(Device& device, core::DofInitializationType mode)
{
    // The block structure follows from the device's coupling method, so that must be final before
    // this call.
    const auto structure =
        fem::makeSolverBlockStructure(0, static_cast<int>(device.parameters.couplingElectric.method));
    auto& d = device.discretization;
    // The blocks come first, then the layout and the solution map, which are both built from the
    // same structure and meshes. Filling the values comes last, as it needs the numbered vectors.
    d.setupSolverBlocks(structure);
    d.getLayout()->initialize(structure, *d.getMeshes());
    d.getSolutionMap()->initialize(structure, *d.getMeshes());
    // The mode travels through the config, so it replaces whatever the test had set there.
    device.config.dofInitialization = mode;
    solve::initializeSolution(structure, d, device.config, device.parameters, device.refinement);
    return structure;
}

} // namespace solvetest
