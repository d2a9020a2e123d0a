/*
 * Checks how fem::ErrorEstimator turns raw nodal errors into refinement factors and target element
 * sizes on a small electrode cell with two sheets. Each test builds its own Estimator, adjusts the
 * options, mesh or solution in the cell, and then calls single stages directly: nodal sizes,
 * residual errors, or normalising and combining. One test also runs the whole chain through
 * estimate(). combineErrors rewrites the error vectors it is given, so raw input has to be rebuilt
 * before it is used again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "assembly/AssemblyFixture.h"
#include "fem/ErrorEstimator.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"

namespace {

using Vector = fem::ErrorEstimator::Vector;

// The estimator is built from members of cell, so cell must stay declared first: members are
// initialised in declaration order. Options changed through refinement() after construction still
// take effect in the next combineErrors call.
struct Estimator {
    asmtest::Cell cell{asmtest::parameters(input::CouplingMethod::FullNewton, input::TimeIntegrationMode::Direct), 2};
    fem::ErrorEstimator estimator{cell.parameters, cell.config, *cell.laws, cell.discretization};
    input::MeshRefinementParameters& refinement() { return cell.parameters.topElectrode.mesh.meshRefinementParameters; }
};

TEST(ErrorEstimator, QuantileNormalisation)
{
    Estimator e;
    // n = 11: quantile positions 4 and 9 of the sorted values 0..10.
    Vector v(11);
    // Values descend so that a reordered result would show: 7 sits at index 3, and its normalised
    // 0.6 must come back at index 3.
    for (int i = 0; i < 11; ++i)
        v[i] = 10 - i;
    std::vector<Vector> errors{v}, none;
    Vector factor;
    e.estimator.combineErrors(factor, errors, none);
    EXPECT_DOUBLE_EQ(errors[0][10], 0.0); // 0 below q0 = 4
    EXPECT_DOUBLE_EQ(errors[0][6], 0.0);  // 4 maps to 0
    EXPECT_DOUBLE_EQ(errors[0][3], 0.6);  // 7 -> (7 - 4) / (9 - 4)
    EXPECT_DOUBLE_EQ(errors[0][0], 1.0);  // 10 above q1 = 9
    EXPECT_DOUBLE_EQ(factor[3], 1.0 + 2.0 * 0.6);

    // Equal quantiles: entries equal to them and a constant field ask for no refinement.
    std::vector<Vector> flat{Vector::Constant(5, 2.0)};
    // Here q1 - q0 is 0 and the plain quotient would be 0 / 0; the expected error is 0, which
    // gives the neutral factor 1.
    e.estimator.combineErrors(factor, flat, none);
    EXPECT_EQ(flat[0], Vector::Zero(5));
    EXPECT_EQ(factor, Vector::Ones(5));
    Vector spike = Vector::Constant(5, 2.0);
    spike[4] = 3.0; // n = 5: both quantiles at the value 2
    std::vector<Vector> spiked{spike};
    e.estimator.combineErrors(factor, spiked, none);
    EXPECT_EQ(spiked[0][0], 0.0);
    EXPECT_EQ(spiked[0][4], 1.0);

    // n = 101: positions 40 and 95; n = 1: both at 0, so the one entry asks for nothing.
    Vector ramp(101);
    // Value v sits at index 100 - v; 60 becomes (60 - 40) / (95 - 40) = 20 / 55.
    for (int i = 0; i < 101; ++i)
        ramp[i] = 100 - i;
    std::vector<Vector> ramps{ramp};
    e.estimator.combineErrors(factor, ramps, none);
    EXPECT_DOUBLE_EQ(ramps[0][100 - 40], 0.0);
    EXPECT_DOUBLE_EQ(ramps[0][100 - 60], 20.0 / 55.0);
    EXPECT_DOUBLE_EQ(ramps[0][100 - 95], 1.0);
    EXPECT_DOUBLE_EQ(ramps[0][100 - 94], 54.0 / 55.0);
    std::vector<Vector> single{Vector::Constant(1, 7.0)};
    e.estimator.combineErrors(factor, single, none);
    EXPECT_EQ(single[0][0], 0.0);
    EXPECT_EQ(factor[0], 1.0);
}

TEST(ErrorEstimator, CombinationMethodsAndFailures)
{
    Estimator e;
    // Two normalised errors of 0.5 at node 2 (n = 5: quantiles at positions 1 and 3, values 0 and 1).
    auto errors = [] {
        Vector v(5);
        v << 0.0, 0.0, 0.5, 1.0, 1.0;
        return std::vector<Vector>{v, v};
    };
    std::vector<Vector> none;
    Vector factor;
    auto two = errors();
    e.estimator.combineErrors(factor, two, none);
    // The two errors join as 1 - (1 - 0.5) * (1 - 0.5) = 0.75, while Max below keeps 0.5 and gives
    // 1 + 2 * 0.5 = 2.
    EXPECT_DOUBLE_EQ(factor[2], 1.0 + 2.0 * 0.75);
    e.refinement().combinationMethod = input::MeshRefinementCombinationMethod::Max;
    two = errors();
    e.estimator.combineErrors(factor, two, none);
    EXPECT_DOUBLE_EQ(factor[2], 2.0);

    e.refinement().useResiduum = true;
    std::vector<Vector> small{Vector::Constant(5, 1e-14), Vector::Constant(5, 1e-14)};
    two = errors();
    e.estimator.combineErrors(factor, two, small);
    EXPECT_TRUE(small[0].isZero(0.0));
    EXPECT_DOUBLE_EQ(factor[2], 2.0);

    e.refinement().combinationMethod = static_cast<input::MeshRefinementCombinationMethod>(2);
    two = errors();
    EXPECT_THROW(e.estimator.combineErrors(factor, two, small), std::runtime_error);
    EXPECT_DOUBLE_EQ(two[0][2], 0.5); // normalised before the failure
    std::vector<Vector> empty;
    EXPECT_THROW(e.estimator.combineErrors(factor, empty, none), std::runtime_error);
}

TEST(ErrorEstimator, TargetSizesFollowTheGradient)
{
    Estimator e;
    e.cell.parameters.topElectrode.mesh.meshLengthUnit = "mm";
    // Potential x on the top sheet, 0 on the bottom: every element has the same indicator.
    const auto& nodes = e.cell.mesh(fem::MeshIdentifier::TopElectrode).getNodes();
    Eigen::VectorXd& s = *e.cell.current().getSolutionVector();
    s.setZero();
    // The solution starts with the top potentials in node order; the bottom potentials behind them
    // stay 0 from setZero.
    for (std::size_t k = 0; k < nodes.size(); ++k)
        s[static_cast<Eigen::Index>(k)] = nodes[k]->getX();
    Vector size(nodes.size());
    // The size is the mean edge length in the mesh length unit: (0.5 + 0.5 + 0.7071) / 3 = 0.569
    // m, or 569 mm.
    e.estimator.computeNodalElementSize(size);
    // Corner node 0 touches one triangle with edges 0.5, 0.5, 0.707 m.
    EXPECT_NEAR(size[0], 1000.0 * (1.0 + std::sqrt(0.5)) / 3.0, 1e-9);
    std::vector<double> targets;
    e.estimator.estimate(targets);
    ASSERT_EQ(targets.size(), nodes.size());
    for (double t : targets)
        EXPECT_TRUE(std::isfinite(t) && t > 0.0);
}

TEST(ErrorEstimator, NodeWithoutElementsKeepsTheLargestSize)
{
    Estimator e;
    e.cell.parameters.topElectrode.mesh.meshLengthUnit = "mm";
    e.cell.parameters.topElectrode.mesh.hmax = 0.25;
    auto& nodes = e.cell.mesh(fem::MeshIdentifier::TopElectrode).getNodes();
    // This node belongs to no element, so a mean edge length would divide by zero. It gets hmax as
    // given, 0.25 without a factor 1000, so hmax is already in the mesh length unit.
    nodes.push_back(std::make_unique<fem::Node>(static_cast<int>(nodes.size()), 5.0, 5.0, 0.0));
    Vector size(nodes.size());
    e.estimator.computeNodalElementSize(size);
    EXPECT_EQ(size[static_cast<Eigen::Index>(nodes.size() - 1)], 0.25);
    EXPECT_TRUE(size.allFinite());
}

TEST(ErrorEstimator, ResidualIsTheAbsoluteRightHandSideTimesTheNodeSize)
{
    Estimator e;
    e.cell.fill();
    // Copied by value, so the last check can show that computing residuals leaves the solution as
    // it was.
    const Eigen::VectorXd before = *e.cell.current().getSolutionVector();
    const auto n = static_cast<Eigen::Index>(e.cell.mesh(fem::MeshIdentifier::TopElectrode).getNodes().size());

    auto matrix = std::make_shared<la::SparseMatrix>();
    auto rhs = std::make_shared<Eigen::VectorXd>();
    {
        fem::GlobalAssembler assembler(0, *(*e.cell.structure)[0], e.cell.discretization, e.cell.config, *e.cell.laws);
        assembler.setSystem(*matrix, *rhs);
        fem::ElLocalAssemblerFactory factory;
        assembler.assemble(e.cell.parameters, factory);
    }
    Vector size(n);
    // Different sizes per node make a wrong node order or a forgotten weight visible.
    for (Eigen::Index k = 0; k < n; ++k)
        size[k] = 1.0 + k;
    std::vector<Vector> residuals(2, Vector::Zero(n));
    e.estimator.computeResidualError(size, residuals);
    // Full Newton: one block, top then bottom potential.
    EXPECT_LT((residuals[0] - rhs->head(n).cwiseAbs().cwiseProduct(size)).norm(), 1e-12 * residuals[0].norm());
    // The comparison is strict, so it also fails for an all-zero residual, since 0 < 0 is false.
    EXPECT_LT((residuals[1] - rhs->tail(n).cwiseAbs().cwiseProduct(size)).norm(), 1e-12 * residuals[1].norm());
    EXPECT_GT(residuals[1].norm(), 0.0);
    EXPECT_EQ(*e.cell.current().getSolutionVector(), before);
}

} // namespace
