/*
 * Supplies the small mesh and the conditions that the binder and cache tests work on. The mesh is
 * built afresh on each call, so a test may damage its own copy without touching another test. The
 * add functions append one condition to the matching list of the map and return the same shared
 * pointer, through which a test later reads what the binder attached.
 */
#pragma once

#include <memory>
#include <string>

#include "fem/ConditionMap.h"
#include "fem/Vocabulary.h"
#include "fem/physics/CouplingCondition.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/MaterialCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/NodeOutputCondition.h"
#include "fem/physics/OutputCondition.h"
#include "fem/physics/StartupCurve.h"
#include "meshing/geometry/MeshDefinition.h"

namespace meshing::test {

// The unit square as two triangles: lines 0-3 ("bottom", "right", "top", "left"
// and all four as "outer"), node region "corner" {0}, subdomain "absorber".
inline MeshDefinition unitSquareMesh()
{
    MeshDefinition m;
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // The z of 7.0 is there to be overridden: the binder test expects the z of the mesh
        // parameters, so a z copied from these records would show.
        m.nodes.push_back({i, xy[i][0], xy[i][1], 7.0});
    }
    for (int i = 0; i < 4; ++i) {
        m.elements.push_back({i, 0, {i, (i + 1) % 4}});
    }
    m.elements.push_back({4, 1, {0, 1, 2}});
    m.elements.push_back({5, 1, {0, 3, 2}}); // clockwise on purpose
    m.boundaryConditions.push_back({"bottom", 1, {0}});
    m.boundaryConditions.push_back({"right", 1, {1}});
    m.boundaryConditions.push_back({"outer", 1, {0, 1}});
    m.boundaryConditions.push_back({"outer", 1, {1, 2, 3}});
    m.boundaryConditions.push_back({"corner", 0, {0}});
    m.subDomains.push_back({"absorber", {4, 5}});
    return m;
}

// The binder tests pair mesh 1 with the top electrode and mesh 2 with the bottom one.
inline std::shared_ptr<fem::DirichletCondition> addDirichlet(fem::ConditionMap& map, const std::string& name,
                                                             int mesh = 1)
{
    input::DirichletConditionParameters p(2, name, mesh, fem::PdeType::ElectricTransfer,
                                          fem::SolutionQuantity::Potential);
    p.unit = "V";
    auto c = std::make_shared<fem::DirichletCondition>(p, std::make_shared<fem::StartupCurve>(false, 0));
    map.getDirichletConditionList().push_back(c);
    return c;
}

inline std::shared_ptr<fem::NeumannCondition> addNeumann(fem::ConditionMap& map, const std::string& name, int mesh = 1)
{
    input::NeumannConditionParameters p(2, name, mesh, fem::PdeType::ElectricTransfer,
                                        fem::SolutionQuantity::Potential);
    p.values = {1.0};
    auto c = std::make_shared<fem::NeumannCondition>(p, std::make_shared<fem::StartupCurve>(false, 0));
    map.getNeumannConditionList().push_back(c);
    return c;
}

inline std::shared_ptr<fem::MaterialCondition> addMaterial(fem::ConditionMap& map, const std::string& name,
                                                           int mesh = 1)
{
    input::MaterialConditionParameters p(1, name, mesh, fem::PdeType::ElectricTransfer,
                                         fem::SolutionQuantity::Potential);
    auto c = std::make_shared<fem::MaterialCondition>(p);
    map.getMaterialConditionList().push_back(c);
    return c;
}

} // namespace meshing::test
