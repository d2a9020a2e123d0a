#pragma once
// Small solved sheets for the characterisation tests: rectangles of TRI3 elements with line
// elements on their sides, a solver-block structure for a coupling method and a solution set
// from functions of x and y.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/GridMesh.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/EleLine2.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/SimulationParameters.h"

namespace chartest {

using fem::MeshIdentifier;
using fem::PdeType;
using fem::SolutionQuantity;
using Field = std::function<double(double x, double y)>;

// nx x ny cells of lx x ly, two counter-clockwise triangles each; node (i, j) is j * (nx + 1) + i.
// With lines, every side segment gets a LINE2 boundary element (bottom, right, top, left).
inline std::shared_ptr<fem::Mesh> rectangle(MeshIdentifier id, int nx, int ny, double lx, double ly, bool lines = true)
{
    auto mesh = std::make_shared<fem::Mesh>(id == MeshIdentifier::TopElectrode ? "top" : "bottom", id);
    gridtest::addGrid(*mesh, nx, ny, lx, ly);
    auto n = [&](int i, int j) { return gridtest::gridNode(*mesh, nx, i, j); };
    if (lines) {
        auto line = [&](fem::Node* a, fem::Node* b) {
            mesh->getBoundaryElements().push_back(std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{a, b}));
        };
        for (int i = 0; i < nx; ++i)
            line(n(i, 0), n(i + 1, 0));
        for (int j = 0; j < ny; ++j)
            line(n(nx, j), n(nx, j + 1));
        for (int i = nx; i > 0; --i)
            line(n(i, ny), n(i - 1, ny));
        for (int j = ny; j > 0; --j)
            line(n(0, j), n(0, j - 1));
    }
    return mesh;
}

// Ohm stack J = conductance * (top - bottom) under every named subdomain.
inline input::CouplingParameters::SubdomainCouplingParameters ohmSubdomain(const std::string& name, double conductance,
                                                                           double efficiency = 0.0)
{
    input::CouplingParameters::SubdomainCouplingParameters s;
    s.subdomainName = name;
    s.electricCouplingLaw = input::ElectricCouplingLaw::Ohm;
    s.ohmParameters.conductivity.setValueSI(conductance);
    s.ohmParameters.stackThickness.setValueSI(1.0);
    s.currentEfficiency.setValueSI(efficiency);
    return s;
}

inline void setSheetResistance(input::ElectrodeParameters& electrode, double rSquare, double rThermal = 1.0)
{
    input::ElectricMaterialParameters material;
    material.materialType = 0;
    material.rSquare.setValueSI(rSquare);
    electrode.electricTransfer.materials[0] = material;
    electrode.thermalTransfer.rThermal.setValueSI(rThermal);
}

// A solved step of one task: parameters, discretisation, solver blocks and laws.
struct SolvedSheets {
    input::SimulationParameters parameters;
    fem::Discretization discretization;
    fem::SolverBlockStructurePtr structure;
    std::unique_ptr<fem::TransferLawMap> laws;

    SolvedSheets(int couplingMethod, std::shared_ptr<fem::Mesh> top, std::shared_ptr<fem::Mesh> bottom = nullptr,
                 std::vector<input::CouplingParameters::SubdomainCouplingParameters> subdomains = {
                     ohmSubdomain("electrode", 0.5)})
    {
        parameters.couplingElectric.method = static_cast<input::CouplingMethod>(couplingMethod);
        parameters.couplingElectric.subdomainCouplingParameters = subdomains;
        setSheetResistance(parameters.topElectrode, 2.0);
        setSheetResistance(parameters.bottomElectrode, 4.0);
        // A steady step unless a test says otherwise: the residual-based contact currents read
        // the time scheme.
        parameters.timeIntegration.mode = input::TimeIntegrationMode::Direct;
        parameters.timeIntegration.oneStepTheta.dt.setValueSI(0.5);
        discretization.addMesh(top);
        if (bottom)
            discretization.addMesh(bottom);
    }

    // Numbers the unknowns; call after the conditions and laws are in place.
    void setUp()
    {
        structure = fem::makeSolverBlockStructure(0, static_cast<int>(parameters.couplingElectric.method));
        discretization.setupSolverBlocks(structure);
        discretization.getLayout()->initialize(structure, *discretization.getMeshes());
        discretization.getSolutionMap()->initialize(structure, *discretization.getMeshes());
        laws = std::make_unique<fem::TransferLawMap>(parameters);
    }

    // Writes f at every node into each block of the current (or the previous) solution that
    // holds the field.
    void setField(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity, const Field& f, bool previous = false)
    {
        fem::SolutionMap& solutions = *discretization.getSolutionMap();
        const fem::Dof& dof = previous ? *solutions.getFirstSolution() : *solutions.getSecondSolution();
        Eigen::VectorXd& v = *dof.getSolutionVector();
        const auto& nodes = discretization.getMesh(mesh)->getNodes();
        for (unsigned k = 0; k < dof.getNumberOfDofDataBlocks(); ++k) {
            std::int32_t block, m, p, q, start, size;
            dof.getDofDataBlockInfo(k, block, m, p, q, start, size);
            if (m != mesh || p != static_cast<int>(pde) || q != static_cast<int>(quantity))
                continue;
            for (std::int32_t i = 0; i < size; ++i)
                v[start + i] =
                    f(nodes[static_cast<std::size_t>(i)]->getX(), nodes[static_cast<std::size_t>(i)]->getY());
        }
    }
    void setPotential(MeshIdentifier mesh, const Field& f)
    {
        setField(mesh, PdeType::ElectricTransfer, SolutionQuantity::Potential, f);
    }
};

} // namespace chartest
