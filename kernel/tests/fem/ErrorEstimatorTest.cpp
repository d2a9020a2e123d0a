#include <gtest/gtest.h>

#include <stdexcept>

#include "assembly/AssemblyFixture.h"
#include "fem/ErrorEstimator.h"

namespace {

using Vector = fem::ErrorEstimator::Vector;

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
    for (int i = 0; i < 11; ++i)
        v[i] = 10 - i;
    std::vector<Vector> errors{v}, none;
    Vector factor;
    e.estimator.combineErrors(factor, errors, none);
    EXPECT_DOUBLE_EQ(errors[0][10], 0.0);     // 0 below q0 = 4
    EXPECT_DOUBLE_EQ(errors[0][6], 0.0);      // 4 maps to 0
    EXPECT_DOUBLE_EQ(errors[0][3], 0.6);      // 7 -> (7 - 4) / (9 - 4)
    EXPECT_DOUBLE_EQ(errors[0][0], 1.0);      // 10 above q1 = 9
    EXPECT_DOUBLE_EQ(factor[3], 1.0 + 2.0 * 0.6);

    // Equal quantiles: entries equal to them and a constant field ask for no refinement.
    std::vector<Vector> flat{Vector::Constant(5, 2.0)};
    e.estimator.combineErrors(factor, flat, none);
    EXPECT_EQ(flat[0], Vector::Zero(5));
    EXPECT_EQ(factor, Vector::Ones(5));
    Vector spike = Vector::Constant(5, 2.0);
    spike[4] = 3.0; // n = 5: both quantiles at the value 2
    std::vector<Vector> spiked{spike};
    e.estimator.combineErrors(factor, spiked, none);
    EXPECT_EQ(spiked[0][0], 0.0);
    EXPECT_EQ(spiked[0][4], 1.0);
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
    for (std::size_t k = 0; k < nodes.size(); ++k)
        s[static_cast<Eigen::Index>(k)] = nodes[k]->getX();
    Vector size(nodes.size());
    e.estimator.computeNodalElementSize(size);
    // Corner node 0 touches one triangle with edges 0.5, 0.5, 0.707 m.
    EXPECT_NEAR(size[0], 1000.0 * (1.0 + std::sqrt(0.5)) / 3.0, 1e-9);
    std::vector<double> targets;
    e.estimator.estimate(targets);
    ASSERT_EQ(targets.size(), nodes.size());
    for (double t : targets)
        EXPECT_TRUE(std::isfinite(t) && t > 0.0);
}

} // namespace
