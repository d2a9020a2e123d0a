// Element mathematics, Gauss rules and unknown look-ups run inside every assembly loop, once per
// element and integration point: none of them may allocate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/EleTri6.h"
#include "fem/GaussRules.h"
#include "fem/Node.h"
#include "fem/physics/laws/TransferLawMap.h"

#include "../AllocationCounting.h"
#include "laws/LawRecords.h"

namespace {

struct Cell {
    std::vector<std::unique_ptr<fem::Node>> nodes;
    std::unique_ptr<fem::Element> element;
};

template <class E>
Cell makeCell(const std::vector<std::vector<double>>& xy)
{
    Cell cell;
    std::vector<fem::Node*> raw;
    for (std::size_t i = 0; i < xy.size(); ++i) {
        cell.nodes.push_back(std::make_unique<fem::Node>(static_cast<int>(i), xy[i][0], xy[i][1], 0.0));
        raw.push_back(cell.nodes.back().get());
    }
    cell.element = std::make_unique<E>(2, raw);
    return cell;
}

} // namespace

TEST(HotPath, ElementsGaussRulesAndUnknownLookupsDoNotAllocate)
{
    std::vector<Cell> cells;
    cells.push_back(makeCell<fem::EleTri3>({{0, 0}, {2, 0}, {0, 1}}));
    cells.push_back(makeCell<fem::EleTri6>({{0, 0}, {2, 0}, {0, 1}, {1, 0}, {1, 0.5}, {0, 0.5}}));
    cells.push_back(makeCell<fem::EleQuad4>({{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    cells.push_back(makeCell<fem::EleQuad8>(
        {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}}));
    cells.push_back(makeCell<fem::EleLine2>({{0, 0}, {2, 0}}));
    fem::Node& numbered = *cells.front().nodes.front();
    numbered.getDofMap()[fem::PdeType::ElectricTransfer][fem::SolutionQuantity::Potential] = {0, 7};

    {
        allocation_counting::Scope probe;
        auto volatile p = std::make_unique<int>(1);
        ASSERT_EQ(probe.allocations(), 1);
    }

    Eigen::Vector2d gradient;
    Eigen::VectorXd gradientX(2);
    Eigen::Matrix2d jacobian;
    double sum = 0.0;
    long allocations = 0;
    {
        allocation_counting::Scope scope;
        for (const Cell& cell : cells) {
            const fem::Element& e = *cell.element;
            for (int degree : {1, 4}) {
                const std::vector<double>& weights = fem::GaussRules::getWeights(e.getType(), degree);
                const fem::GaussRules::PointTable& points = fem::GaussRules::getIntPoints(e.getType(), degree);
                for (std::size_t q = 0; q < weights.size(); ++q) {
                    for (unsigned i = 0; i < e.getNumberOfShapeFunctions(); ++i) {
                        sum += weights[q] * e.getShapeFunction(i, points[q]);
                        e.getShapeFunctionGradient2D(i, points[q], gradient);
                        e.getShapeFunctionGradient(i, points[q], gradientX);
                        sum += gradient[0] + gradientX[0];
                    }
                    if (e.getType() != fem::EleType::LINE2) {
                        e.computeJacobian2D(jacobian, points[q]);
                        sum += jacobian.sum() + e.computeJacobianDeterminant(points[q]);
                    }
                }
            }
            if (e.getType() != fem::EleType::LINE2)
                sum += e.computeMeasure(0);
        }
        sum += numbered.getDofIndices(fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential)[1];
        allocations = scope.allocations();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
}

// The assembler evaluates the transfer laws at every Gauss point.
TEST(HotPath, TransferLawEvaluationDoesNotAllocate)
{
    using namespace lawtest;
    std::vector<std::shared_ptr<fem::ElTransferLaw>> electric;
    std::vector<std::unique_ptr<fem::ThermTransferLaw>> thermal;
    for (Law law : {Law::Ohm, Law::MottGurney, Law::DiodeModel, Law::LocalJvFile, Law::MathExpression, Law::LocalTempJvFile})
        for (Thermal heat : {Thermal::None, Thermal::JouleHeatingOnlyOled, Thermal::JouleHeatingOnlyOpv,
                             Thermal::FullElectrothermalCouplingOled, Thermal::FullElectrothermalCouplingOpv}) {
            if (law == Law::MathExpression && heat == Thermal::FullElectrothermalCouplingOpv)
                continue;
            const Sub s = record(law, heat);
            electric.push_back(fem::createElTransferLaw(s, timeIntegration(), nullptr));
            thermal.push_back(fem::createThermTransferLaw(s, timeIntegration(), true, nullptr, electric.back()));
        }
    double sum = 0.0;
    allocation_counting::Scope probe;
    for (const auto& law : thermal)
        for (int mesh : {1, 2})
            for (int quantity : {1, 2}) {
                sum += law->evaluateFunction(0.6, 0.1, 305.0, 301.0, mesh, quantity);
                for (int dm : {1, 2})
                    for (int dq : {1, 2})
                        sum += law->evaluateDerivateFunction(0.6, 0.1, 305.0, 301.0, mesh, quantity, dm, dq);
            }
    for (const auto& law : electric)
        sum += law->getCurrentDensity(0.5, 0.0, 1) + law->getCurrentDensityDerivative(0.5, 1) + law->getLuminance(0.5);
    EXPECT_EQ(probe.allocations(), 0);
    EXPECT_TRUE(std::isfinite(sum));
}
