// Element mathematics, Gauss rules and unknown look-ups run inside every assembly loop, once per
// element and integration point: none of them may allocate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "fem/Dof.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/EleTri6.h"
#include "fem/GaussRules.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/ShapeTable.h"
#include "fem/physics/laws/TransferLawMap.h"

#include "../support/AllocationCounting.h"
#include "../support/GridMesh.h"
#include "assembly/AssemblyFixture.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"
#include "laws/LawRecords.h"
#include <omp.h>

namespace {

// Keeps an element together with the nodes it was built from. The element gets raw node pointers,
// so the nodes are held by unique_ptr: their addresses survive growth of the vector and moves of
// the Cell. Members are destroyed in reverse order, so the element goes before its nodes.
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
    cells.push_back(makeCell<fem::EleQuad8>({{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}}));
    cells.push_back(makeCell<fem::EleLine2>({{0, 0}, {2, 0}}));
    fem::Node& numbered = *cells.front().nodes.front();
    // Two indices for one unknown; the counted part reads back entry 1, the 7.
    const std::int32_t twoIndices[] = {0, 7};
    numbered.setDofIndices(fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential, twoIndices);

    {
        // Shows first that the counter works: one make_unique must count as exactly one
        // allocation, otherwise a later count of 0 would prove nothing. The volatile keeps the
        // compiler from dropping the unused allocation.
        allocation_counting::Scope probe;
        auto volatile p = std::make_unique<int>(1);
        ASSERT_EQ(probe.allocations(), 1);
    }

    // The output buffers are created before counting starts, because a dynamic VectorXd takes its
    // two entries from the heap.
    Eigen::Vector2d gradient;
    Eigen::VectorXd gradientX(2);
    Eigen::Matrix2d jacobian;
    double sum = 0.0;
    long allocations = 0;
    {
        allocation_counting::Scope scope;
        for (const Cell& cell : cells) {
            const fem::Element& e = *cell.element;
            // Degrees 1 and 4 are accepted for lines, triangles and squares alike, so one loop
            // serves all five element types.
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
                    // A line has only one reference direction and so no square 2D Jacobian; it
                    // takes part with its shape functions only.
                    if (e.getType() != fem::EleType::LINE2) {
                        e.computeJacobian2D(jacobian, points[q]);
                        sum += jacobian.sum() + e.computeJacobianDeterminant(points[q]);
                    }
                }
            }
            if (e.getType() != fem::EleType::LINE2)
                sum += e.computeMeasure();
        }
        sum += numbered.getDofIndices(fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential)[1];
        // The count is read while the scope is still open and checked after it, so allocations
        // made by the test macros stay out of it.
        allocations = scope.allocations();
    }
    EXPECT_EQ(allocations, 0);
    // Using sum keeps the compiler from removing the evaluations, and a NaN or infinity from any
    // of them would show here.
    EXPECT_TRUE(std::isfinite(sum));
}

// The assembler evaluates the transfer laws at every Gauss point.
TEST(HotPath, TransferLawEvaluationDoesNotAllocate)
{
    using namespace lawtest;
    std::vector<std::shared_ptr<fem::ElTransferLaw>> electric;
    std::vector<std::unique_ptr<fem::ThermTransferLaw>> thermal;
    for (Law law :
         {Law::Ohm, Law::MottGurney, Law::DiodeModel, Law::LocalJvFile, Law::MathExpression, Law::LocalTempJvFile})
        for (Thermal heat : {Thermal::None, Thermal::JouleHeatingOnlyOled, Thermal::JouleHeatingOnlyOpv,
                             Thermal::FullElectrothermalCouplingOled, Thermal::FullElectrothermalCouplingOpv}) {
            // This pair is skipped before either push_back, so both vectors stay equally long: 6 *
            // 5 - 1 = 29 laws each.
            if (law == Law::MathExpression && heat == Thermal::FullElectrothermalCouplingOpv)
                continue;
            const Sub s = record(law, heat);
            electric.push_back(fem::createElTransferLaw(s, timeIntegration()));
            // The thermal law receives the electric law of the same record, so the electric one
            // has to be pushed first for back() to be the right one.
            thermal.push_back(fem::createThermTransferLaw(s, timeIntegration(), true, electric.back()));
        }
    double sum = 0.0;
    // Counting starts only after the laws exist, since creating them does allocate. Each thermal
    // law is then evaluated 2 * 2 * (1 + 4) = 20 times: one value and four derivatives per mesh
    // and quantity.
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

// The pass an assembler makes over a whole mesh: tabulated values and gradients, Jacobians and
// mapped gradients from the flat arrays, global indices from the Dof offsets.
TEST(HotPath, GaussPointPassOverAMeshDoesNotAllocate)
{
    fem::Mesh mesh("m", fem::TopElectrode);
    const int n = 4;
    // The 0.01 * i shears the grid, so Jacobians are not diagonal. A cell is still a parallelogram
    // of area 0.1 * 0.2 = 0.02, and the 16 cells add up to 0.32.
    gridtest::addGridNodes(mesh, n, n, [](int i, int j) { return std::pair{0.1 * i, 0.2 * j + 0.01 * i}; });
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // A checkerboard of squares and triangles makes the element type, and with it the
            // shape table and the node count, change during the pass.
            if ((i + j) % 2)
                gridtest::addGridQuad(mesh, n, i, j);
            else
                gridtest::addGridTriangles(mesh, n, i, j);
        }
    // Has to follow the last added element, because the pass below reads the mesh through these
    // arrays.
    mesh.buildFlatArrays();
    fem::Dof::MeshMap meshes;
    // The mesh lives on the stack, so the shared_ptr gets a deleter that does nothing; the default
    // one would delete a local object.
    meshes[fem::TopElectrode] = std::shared_ptr<fem::Mesh>(&mesh, [](fem::Mesh*) {});
    const auto structure = std::make_shared<fem::SolverBlockStructure>();
    structure->push_back(std::make_shared<fem::SolverBlock>(
        fem::SolverBlock{{{fem::TopElectrode, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential}}}));
    fem::Dof dof;
    dof.initialize(structure, meshes);
    fem::ShapeTable::get(fem::TRI3, 2); // tables are built once, outside the loop
    fem::ShapeTable::get(fem::QUAD4, 2);

    const fem::MeshArrays& arrays = mesh.getArrays();
    // Both matrices switch between three and four columns inside the counted loop. Their types
    // must manage that without the heap; a plain dynamic Eigen matrix would reallocate when its
    // size changes.
    fem::ElementCoordinates x;
    fem::ShapeGradients mapped;
    double area = 0.0;
    double sum = 0.0;
    long allocations = 0;
    {
        allocation_counting::Scope scope;
        // The look-up by block, mesh and unknown happens once; per element only globalIndex is
        // left, which works from these offsets and a node number.
        const fem::Dof::Offsets* o =
            dof.findOffsets(0, fem::TopElectrode, fem::PdeType::ElectricTransfer, fem::SolutionQuantity::Potential);
        for (std::size_t e = 0; e < arrays.elementCount(); ++e) {
            const fem::ShapeTable& table = fem::ShapeTable::get(arrays.types[e], 2);
            mesh.getElementCoordinates(e, x);
            for (int q = 0; q < table.pointCount; ++q) {
                const Eigen::Matrix2d jacobian = fem::computeJacobian(x, table.gradients[q]);
                const double det = fem::mapGradients(jacobian, table.gradients[q], mapped);
                area += table.weights[q] * det;
                sum += table.values[q].sum() + mapped.sum();
            }
            sum += fem::Dof::globalIndex(*o, static_cast<std::uint32_t>(arrays.nodesOf(e)[0]));
        }
        allocations = scope.allocations();
    }
    EXPECT_EQ(allocations, 0);
    // Matching the mesh's own area shows that the pass visited each element with the right table
    // and determinant, so the zero count belongs to real work.
    EXPECT_NEAR(area, mesh.getTotalArea(), 1e-12);
    EXPECT_TRUE(std::isfinite(sum));
}

namespace {
using namespace asmtest;
using Mode = input::TimeIntegrationMode;
using Method = input::CouplingMethod;

TEST(GlobalAssembler, NoAllocationPerElement)
{
    // Allocations of one pass on one thread do not grow with the number of elements.
    auto count = [](int k) {
        asmtest::Cell cell(jouleHeatingTransient(0.5), k);
        cell.fill();
        BlockSystem system(cell);
        auto& assembler = system.assembler;
        fem::ElLocalAssemblerFactory factory;
        const int threads = omp_get_max_threads();
        // The thread count is a process-wide setting, so the old value is saved above and restored
        // before returning. With one thread, the count does not depend on how work is shared out.
        omp_set_num_threads(1);
        // The first pass is not counted: whatever is set up once, on first use, happens here, and
        // the second pass shows the steady state.
        assembler.assemble(cell.parameters, factory);
        long n;
        {
            allocation_counting::Scope scope;
            assembler.assemble(cell.parameters, factory);
            n = scope.allocations();
        }
        omp_set_num_threads(threads);
        return n;
    };
    // The counts need not be zero, only equal. k divides each side, so 12 gives (12 / 3)^2 = 16
    // times as many elements as 3, and even one allocation per element would separate them.
    EXPECT_EQ(count(3), count(12));
}

} // namespace
