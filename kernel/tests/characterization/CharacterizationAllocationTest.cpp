/*
 * Measures heap allocations during element integration on a square sheet. The lambda builds a
 * solved sheet and its assembler, runs one pass over source current, dissipation and flux, then
 * counts allocations in a second identical pass, so setup and first-use costs stay outside the
 * count.
 */
#include <gtest/gtest.h>

#include <memory>

#include <Eigen/Core>

#include "../support/AllocationCounting.h"
#include "CharacterizationFixture.h"
#include "characterization/CharacterizationElLocalAssembler.h"
#include "fem/Mesh.h"
#include "fem/Vocabulary.h"

namespace {

// The characterisation's element integrals rebind one geometry: once the subdomains are known,
// a pass over a mesh allocates nothing, whatever its size.
TEST(HotPath, CharacterizationElementIntegralsDoNotAllocate)
{
    auto count = [](int k) {
        using chartest::SolvedSheets;
        SolvedSheets s(0, chartest::rectangle(fem::TopElectrode, k, k, 1.0, 1.0, false));
        s.setUp();
        s.setPotential(fem::TopElectrode, [](double x, double y) { return x - 0.5 * y; });
        const fem::BlockData block{fem::TopElectrode, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential};
        characterization::CharacterizationElLocalAssembler la(
            0, block, s.discretization.getSolutionMap(),
            std::make_shared<const input::CouplingParameters>(s.parameters.couplingElectric),
            std::make_shared<const input::TimeIntegrationParameters>(s.parameters.timeIntegration), s.laws.get());
        const auto electrode = std::make_shared<const input::ElectrodeParameters>(s.parameters.topElectrode);
        const auto& elements = s.discretization.getMesh(fem::TopElectrode)->getElements();
        const auto& conditions = *s.discretization.getConditionMap();
        // One vector serves the three calls. The flux needs two entries per element, so it sets
        // the size: 16 entries for the 8 triangles of k = 2.
        auto values = std::make_shared<Eigen::VectorXd>(Eigen::VectorXd::Zero(2 * elements.size()));
        auto pass = [&] {
            values->setZero();
            la.computeSourceCurrentValues(values, conditions, elements);
            la.computeDissipationValues(electrode, conditions, values, elements);
            la.computeFluxCurrentValues(electrode, conditions, values, elements);
        };
        // This pass runs before the scope opens, so that whatever is built on first use already
        // exists when counting starts.
        pass();
        allocation_counting::Scope scope;
        pass();
        return scope.allocations();
    };
    // 8 triangles here and 72 below, so a cost that grows with the mesh cannot hide in a small
    // one.
    EXPECT_EQ(count(2), 0);
    EXPECT_EQ(count(6), 0);
}

} // namespace
