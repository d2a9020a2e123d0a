/*
 * Checks the finite element assembly from single element matrices up to whole block systems.
 * References are hand-computed matrices, central differences of the right-hand side, or a second
 * assembly made by another route. The usual path is a cell, filled fields, a block system and an
 * assembly with a factory that makes the element assemblers. The right-hand side is the negative
 * residual, which fixes the signs throughout. Where two routes must do the same arithmetic the
 * results are compared bit by bit, elsewhere with a relative tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <Eigen/Dense>
#include <omp.h>

#include "AssemblyFixture.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/NeumannCondition.h"
#include "fem/physics/RobinCondition.h"
#include "fem/physics/StartupCurve.h"

namespace {

using namespace asmtest;
using fem::MeshIdentifier;
using fem::PdeType;
using fem::SolutionQuantity;
using Mode = input::TimeIntegrationMode;
using Method = input::CouplingMethod;
constexpr auto top = MeshIdentifier::TopElectrode;
constexpr auto bottom = MeshIdentifier::BottomElectrode;
constexpr auto elec = PdeType::ElectricTransfer;
constexpr auto pot = SolutionQuantity::Potential;

// Only the geometric matrices of the base.
class GeometryAssembler : public fem::CrdLocalAssembler {
public:
    using CrdLocalAssembler::CrdLocalAssembler;
    // Computes the two matrices without going through a transfer law, so they can be compared with
    // textbook values.
    void assembleLocalSystem(PdeType p, SolutionQuantity q) override
    {
        computeStiffnessMatrix(p, q);
        computeMassMatrix(p, q);
    }
    void assembleCouplingMatrix(fem::LocalMatrix&, PdeType, SolutionQuantity, MeshIdentifier, SolutionQuantity) override
    {
    }
    // Nothing is composed, so the local system matrix and right-hand side stay zero. The print
    // checks below rely on that.
    void composeSystem() override {}
};

// Holds copies, so a result stays valid after the system it came from is gone or refilled.
struct Dense {
    Eigen::MatrixXd a;
    Eigen::VectorXd b;
};

// One full assembly with a new block system. Prescribed values go into the solution before the
// element loop, so that the loop sees them; Neumann and Robin terms are added next; the
// constrained rows and columns are cleared last, because later additions would fill them again.
Dense assemble(Cell& cell, unsigned block = 0, bool withDirichlet = false)
{
    BlockSystem system(cell, block);
    auto& [matrix, rhs, assembler] = system;
    fem::ElLocalAssemblerFactory factory;
    if (withDirichlet)
        assembler.applyDirichletToSolution(0);
    assembler.assemble(cell.parameters, factory);
    assembler.boundaryConditionsAssembler.assembleNeumann();
    assembler.boundaryConditionsAssembler.assembleRobin();
    if (withDirichlet)
        assembler.applyDirichletToSystem();
    // The block system ends with this function, so its matrix and vector are copied out.
    return {Eigen::MatrixXd(*matrix), *rhs};
}

TEST(LocalAssemblerBase, ReferenceStiffnessAndMassOfTriangleAndSquare)
{
    // One square cell, numbered row by row: 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1). The
    // counter-clockwise square is therefore 0, 1, 3, 2.
    Cell cell(parameters(Method::None, Mode::Direct), 1, false);
    const auto& nodes = cell.mesh(top).getNodes();
    auto n = [&](int i) { return nodes[static_cast<std::size_t>(i)].get(); };
    // Unit right triangle (0,0), (1,0), (0,1) and the unit square, counter-clockwise and clockwise.
    fem::EleTri3 tri(2, {n(0), n(1), n(2)});
    fem::EleTri3 triCw(2, {n(0), n(2), n(1)});
    fem::EleQuad4 quad(2, {n(0), n(1), n(3), n(2)});
    // The shape gradients are (-1,-1), (1,0) and (0,1) and the area is 0.5. Entry (0,0) is 0.5*2 =
    // 1, entry (0,1) is -0.5, and entry (1,2) is 0 because those gradients are orthogonal. The
    // mass matrix is area/12 times 2 on the diagonal and 1 beside it.
    Eigen::Matrix3d kTri, mTri;
    kTri << 1, -0.5, -0.5, -0.5, 0.5, 0, -0.5, 0, 0.5;
    mTri << 2, 1, 1, 1, 2, 1, 1, 1, 2;
    mTri /= 24.0;
    // Bilinear unit square: entries depend on whether two corners coincide, share an edge or lie
    // opposite, giving 4, -1, -2 over 6 for the stiffness and 4, 2, 1 over 36 for the mass.
    Eigen::Matrix4d kQuad, mQuad;
    kQuad << 4, -1, -2, -1, -1, 4, -1, -2, -2, -1, 4, -1, -1, -2, -1, 4;
    kQuad /= 6.0;
    mQuad << 4, 2, 1, 2, 2, 4, 2, 1, 1, 2, 4, 2, 2, 1, 2, 4;
    mQuad /= 36.0;
    auto map = cell.discretization.getSolutionMap();
    auto conditions = cell.discretization.getConditionMap();
    GeometryAssembler a(&tri, map, conditions, &cell.config);
    a.assembleLocalSystem(elec, pot);
    EXPECT_LT((a.getStiffnessMatrix() - kTri).norm(), 1e-13);
    EXPECT_LT((a.getMassMatrix() - mTri).norm(), 1e-14);
    GeometryAssembler cw(&triCw, map, conditions, &cell.config);
    cw.assembleLocalSystem(elec, pot);
    // Exchanges nodes 1 and 2, which puts the reference into the clockwise numbering. The
    // clockwise matrices are its negative, so the sum must vanish.
    Eigen::Matrix3d swap;
    swap << 1, 0, 0, 0, 0, 1, 0, 1, 0;
    EXPECT_LT((cw.getStiffnessMatrix() + swap * kTri * swap).norm(), 1e-13); // negative weights
    EXPECT_LT((cw.getMassMatrix() + swap * mTri * swap).norm(), 1e-14);
    // Rebinding moves the same assembler from three nodes to four, so its matrices have to be
    // resized and not just overwritten.
    a.bind(&quad);
    a.assembleLocalSystem(elec, pot);
    // The square rule's tabulated points and weights carry about ten digits.
    EXPECT_LT((a.getStiffnessMatrix() - kQuad).norm(), 1e-9);
    EXPECT_LT((a.getMassMatrix() - mQuad).norm(), 1e-9);

    // Each print: the title with its leading and trailing blank, the object, an empty line.
    auto printed = [](auto&& print) {
        std::ostringstream out;
        print(out);
        return out.str();
    };
    // Formats the reference through Eigen's own stream operator, so the check does not depend on
    // its number format.
    auto eigenText = [](const auto& m) {
        std::ostringstream out;
        out << m;
        return out.str();
    };
    // Four rows of zeros show that the system matrix took the size of the newly bound square.
    EXPECT_EQ(printed([&](std::ostream& o) { a.printSystemMatrix(o); }),
              " Local system matrix \n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n\n");
    EXPECT_EQ(printed([&](std::ostream& o) { a.printRhs(o); }), " Local right hand side vector \n0\n0\n0\n0\n\n");
    EXPECT_EQ(printed([&](std::ostream& o) { a.printStiffnessMatrix(o); }),
              " Local stiffness matrix \n" + eigenText(a.getStiffnessMatrix()) + "\n\n");
    EXPECT_EQ(printed([&](std::ostream& o) { a.printMassMatrix(o); }),
              " Local mass matrix \n" + eigenText(a.getMassMatrix()) + "\n\n");
}

TEST(LocalAssemblerBase, StiffnessCacheGivesTheSameSystem)
{
    // With theta below 1 the previous time level contributes as well, so the cached matrix is used
    // for both levels.
    auto p = parameters(Method::FullNewton, Mode::Transient, 1e-3, 0.7);
    // Two cells are needed because the cache sits in the mesh elements; a shared mesh would hand
    // cached matrices to the reference run.
    Cell uncached(p), cached(p);
    cached.config.precalculateStiffnessMatrices = true;
    uncached.fill();
    cached.fill();
    const Dense reference = assemble(uncached);
    // The first assembly fills the cache and the second reads it, so both are compared with the
    // uncached result.
    const Dense first = assemble(cached);
    for (const auto& e : cached.mesh(top).getElements())
        ASSERT_NE(e->getCachedStiffnessMatrix(), nullptr);
    const Dense second = assemble(cached);
    EXPECT_LT((first.a - reference.a).norm(), 1e-12 * reference.a.norm());
    EXPECT_LT((second.a - reference.a).norm(), 1e-12 * reference.a.norm());
    EXPECT_LT((second.b - reference.b).norm(), 1e-12 * reference.b.norm());
}

TEST(ElectrodeLocalAssembler, ElementSystemOfEachModeAgainstHandFormula)
{
    // Ohm law j = sigma*V: the own derivative is sigma*M; the sheet term K/R.
    struct Case {
        Mode mode;
        double dt, theta;
    };
    // The time modes scale the terms by dt*theta: 1e-3*0.6 = 6e-4 for the transient case and 2e-2
    // for the steady one. Direct mode uses the factor 1, so its dt of 7.0 must have no effect.
    for (const Case c :
         {Case{Mode::Direct, 7.0, 1.0}, Case{Mode::Transient, 1e-3, 0.6}, Case{Mode::SteadyState, 2e-2, 1.0}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Cell cell(parameters(Method::FullNewton, c.mode, c.dt, c.theta, Law::Ohm), 1, false);
        cell.fill();
        fem::Element* e = cell.mesh(bottom).getElements()[0].get();
        const fem::BlockData b{bottom, elec, pot};
        fem::ElLocalAssemblerFactory factory;
        auto la = factory.create(0, b, e, cell.discretization.getSolutionMap(), cell.discretization.getConditionMap(),
                                 cell.parameters, &cell.config, cell.laws.get());
        la->assembleLocalSystem(elec, pot);
        // The cast relies on the factory making electrode assemblers for electrode meshes; it is
        // needed to reach the sign.
        auto& ela = static_cast<fem::ElectrodeLocalAssembler&>(*la);
        Eigen::Matrix4d k, m;
        k << 4, -1, -2, -1, -1, 4, -1, -2, -2, -1, 4, -1, -1, -2, -1, 4;
        k /= 6.0;
        m << 4, 2, 1, 2, 2, 4, 2, 1, 1, 2, 4, 2, 2, 1, 2, 4;
        m /= 36.0;
        const double w = c.mode == Mode::Direct ? 1.0 : c.dt * c.theta;
        // The capacitance term carries no dt*theta: the time-discrete equation is multiplied by
        // dt, which cancels the dt in the voltage rate. Direct mode has no rate and so no such
        // term.
        const double cap = c.mode == Mode::Direct ? 0.0 : 2.6562563451e-4;
        const Eigen::Matrix4d expected = w * (k / 0.5 + 2.0 * m) + cap * m;
        EXPECT_NEAR(fem::stackCapacitancePerArea(), 2.6562563451e-4, 1e-15);
        // The bottom sheet takes the opposite sign to the top one for the current between them.
        EXPECT_EQ(ela.getSign(), -1.0);
        EXPECT_LT((la->getSystemMatrix() - expected).norm(), 1e-9 * expected.norm());
        fem::LocalMatrix coupling;
        la->assembleCouplingMatrix(coupling, elec, pot, top, pot);
        // The current depends on the voltage difference of the sheets, so the derivative by the
        // top potential is the own one negated. The stiffness is missing, since it acts within one
        // sheet.
        const Eigen::Matrix4d expectedCoupling = -w * 2.0 * m - cap * m;
        EXPECT_LT((coupling - expectedCoupling).norm(), 1e-9 * expectedCoupling.norm());
    }
}

// The assembled matrix against central differences of the negative right-hand side.
struct FdCase {
    // Becomes the suffix of the generated test name, so it must be unique and free of blanks and
    // punctuation.
    const char* name;
    Method method;
    Mode mode;
    double dt, theta;
    Law law;
    Thermal thermal;
    bool robin = false; // a Robin flux on the top sheet's left edge
};

// A linear Robin flux (a = 3, b = 0.2) on every boundary line of the top sheet.
void addRobinOnTopBoundary(Cell& cell)
{
    input::RobinConditionParameters rp(2, "left", 1, elec, pot);
    rp.linearParameters.a = 3.0;
    rp.linearParameters.b = 0.2;
    auto robin = std::make_shared<fem::RobinCondition>(rp);
    std::vector<fem::Element*> lines;
    // The grid meshes have line elements on the left edge alone, so this covers that edge.
    for (const auto& e : cell.mesh(top).getBoundaryElements())
        lines.push_back(e.get());
    robin->setEntities(lines);
    cell.discretization.getConditionMap()->getRobinConditionList().push_back(robin);
}

class NegativeRhsDerivative : public ::testing::TestWithParam<FdCase> {};

// Treats the right-hand side as a black box and differentiates it by each unknown of the block. A
// derivative term missing from the matrix, or one with the wrong sign, shows as a difference in
// its column.
TEST_P(NegativeRhsDerivative, EqualsTheAssembledMatrix)
{
    const FdCase c = GetParam();
    Cell cell(parameters(c.method, c.mode, c.dt, c.theta, c.law, c.thermal), 2);
    cell.fill();
    if (c.robin)
        addRobinOnTopBoundary(cell);
    const Dense at = assemble(cell);
    Eigen::VectorXd& s = *cell.current().getSolutionVector();
    // Unknown j of the block sits at start + j in the solution vector but at j in the right-hand
    // side.
    const auto start = cell.current().getSolverBlocks()[0].start;
    const Eigen::Index n = at.b.size();
    Eigen::MatrixXd fd(n, n);
    for (Eigen::Index j = 0; j < n; ++j) {
        const double x = s[start + j];
        // The step grows with the value: a potential near 0.3 moves by 1e-6, a temperature near
        // 300 by 3e-4. A fixed small step would lose too many digits on the temperatures.
        const double h = 1e-6 * std::max(1.0, std::abs(x));
        s[start + j] = x + h;
        const Eigen::VectorXd plus = assemble(cell).b;
        s[start + j] = x - h;
        const Eigen::VectorXd minus = assemble(cell).b;
        // Restores the saved value instead of adding h back, so no rounding error carries over
        // into the next column.
        s[start + j] = x;
        // The minus sign turns the negative residual's slope into the Jacobian.
        fd.col(j) = -(plus - minus) / (2 * h);
    }
    // Electric and thermal entries differ widely in size, so the largest matrix entry sets the
    // scale for the tolerance.
    const double scale = at.a.cwiseAbs().maxCoeff();
    EXPECT_LT((fd - at.a).cwiseAbs().maxCoeff(), 1e-6 * scale) << "\n" << (fd - at.a);
}

// The same element system, every term evaluated together at each pass.
class WholeTermsFactory : public fem::ElLocalAssemblerFactory {};

// The fixed operator kept from the first pass and the iterate's terms added at each one give the
// system of evaluating everything per element, also after the iterate or the time step changed.
TEST_P(NegativeRhsDerivative, KeptFixedTermsGiveTheWholeSystem)
{
    const FdCase c = GetParam();
    Cell cell(parameters(c.method, c.mode, c.dt, c.theta, c.law, c.thermal), 3);
    cell.fill();
    // Both systems read the same cell, so a change to the solution or the parameters reaches both
    // at once.
    BlockSystem split(cell), whole(cell);
    fem::ElLocalAssemblerFactory factory;
    // Differs from the base factory in its type alone; the element assemblers it makes are the
    // same.
    WholeTermsFactory wholeFactory;
    auto compare = [&](const char* when) {
        split.assembler.assemble(cell.parameters, factory);
        whole.assembler.assemble(cell.parameters, wholeFactory);
        const Eigen::MatrixXd a = Eigen::MatrixXd(*split.matrix), b = Eigen::MatrixXd(*whole.matrix);
        const double scale = b.cwiseAbs().maxCoeff();
        // A tolerance and not a bit comparison, because the two routes add the same terms in a
        // different order.
        EXPECT_LT((a - b).cwiseAbs().maxCoeff(), 1e-13 * scale) << when;
        // The floor keeps the bound above zero when the right-hand side vanishes; a strict
        // comparison of 0 with 0 would fail.
        const double rhsScale = std::max(whole.rhs->cwiseAbs().maxCoeff(), 1e-300);
        EXPECT_LT((*split.rhs - *whole.rhs).cwiseAbs().maxCoeff(), 1e-12 * rhsScale) << when;
    };
    compare("first pass");
    // Both time levels change, so neither contribution may be kept from the first pass.
    for (fem::Dof* d : {&cell.current(), &cell.previous()}) {
        Eigen::VectorXd& s = *d->getSolutionVector();
        for (Eigen::Index i = 0; i < s.size(); ++i)
            s[i] += 0.01 * std::sin(3.0 * static_cast<double>(i));
    }
    compare("new iterate");
    // The kept operator depends on the time step factor, so it may not be reused unchanged. The
    // parameters are handed over again with each call, which is how the assembler learns of the
    // change.
    cell.parameters.timeIntegration.oneStepTheta.dt.setValueSI(2.0 * c.dt);
    compare("new time step");
}

// The right-hand side alone, as a damped step's trial points take it: the bits of the whole
// assembly's, with the caller's matrix left as it was; also where no operator is kept apart.
TEST_P(NegativeRhsDerivative, ResidualAloneIsTheAssembledRightHandSide)
{
    const FdCase c = GetParam();
    Cell cell(parameters(c.method, c.mode, c.dt, c.theta, c.law, c.thermal), 3);
    if (c.robin)
        addRobinOnTopBoundary(cell);
    cell.fill();
    fem::ElLocalAssemblerFactory split;
    WholeTermsFactory whole;
    // The casts give both entries one pointer type, which the braced list needs.
    for (fem::LocalAssemblerFactory* factory :
         {static_cast<fem::LocalAssemblerFactory*>(&split), static_cast<fem::LocalAssemblerFactory*>(&whole)}) {
        BlockSystem system(cell);
        system.assembler.assembleSystem(1, cell.parameters, *factory, *system.matrix, *system.rhs);
        const Eigen::VectorXd assembled = *system.rhs;
        // A copy, because the system's own matrix is assembled again further down.
        const la::SparseMatrix kept = *system.matrix;
        Eigen::VectorXd alone;
        system.assembler.assembleResidual(1, cell.parameters, *factory, alone);
        ASSERT_EQ(alone.size(), assembled.size());
        // The byte comparison is stricter than ==, as it also tells 0.0 from -0.0.
        EXPECT_EQ(std::memcmp(alone.data(), assembled.data(), sizeof(double) * alone.size()), 0);
        // At another point: the matrix stays the one assembled, the residual is that point's.
        Eigen::VectorXd& s = *cell.current().getSolutionVector();
        // The iterate moves while the matrix still belongs to the old point, as in a damped step.
        // The residual call must leave that matrix alone and may not return the old right-hand
        // side.
        s *= 1.01;
        system.assembler.assembleResidual(1, cell.parameters, *factory, alone);
        EXPECT_EQ(std::memcmp(system.matrix->valuePtr(), kept.valuePtr(), sizeof(double) * kept.nonZeros()), 0);
        // Assembles the whole system at the moved point to get the reference for the lone
        // residual.
        system.assembler.assembleSystem(1, cell.parameters, *factory, *system.matrix, *system.rhs);
        EXPECT_EQ(std::memcmp(alone.data(), system.rhs->data(), sizeof(double) * alone.size()), 0);
        // Division may not give back the exact starting bits. That does no harm, since the next
        // round compares just results of its own.
        s /= 1.01;
    }
}

// Ten cases run through each of the three parameterised tests. The Robin flag is read by the
// derivative and residual tests; the kept-terms test ignores it, as it looks at the element loop
// alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, NegativeRhsDerivative,
    ::testing::Values(
        FdCase{"direct", Method::FullNewton, Mode::Direct, 5.0, 1.0, Law::DiodeModel, Thermal::None},
        FdCase{"transient", Method::FullNewton, Mode::Transient, 1e-3, 1.0, Law::DiodeModel, Thermal::None},
        FdCase{"thetaHalf", Method::FullNewton, Mode::Transient, 0.1, 0.5, Law::DiodeModel, Thermal::None},
        FdCase{"thetaHalfRobin", Method::FullNewton, Mode::Transient, 0.1, 0.5, Law::DiodeModel, Thermal::None, true},
        FdCase{"directRobin", Method::FullNewton, Mode::Direct, 5.0, 0.5, Law::DiodeModel, Thermal::None, true},
        FdCase{"steady", Method::FullNewton, Mode::SteadyState, 2.0, 0.8, Law::DiodeModel, Thermal::None},
        FdCase{"thermal", Method::FullNewtonThermal, Mode::Transient, 1e-2, 0.7, Law::DiodeModel,
               Thermal::JouleHeatingOnlyOpv},
        FdCase{"singleThermal", Method::SingleThermal, Mode::Direct, 1.0, 1.0, Law::DiodeModel,
               Thermal::JouleHeatingOnlyOled},
        // The bottom temperature is the top one: the current feels both through the mean.
        FdCase{"singleThermalArrhenius", Method::SingleThermal, Mode::Transient, 0.2, 0.6, Law::DiodeModel,
               Thermal::FullElectrothermalCouplingOpv},
        FdCase{"fullThermalArrhenius", Method::FullNewtonThermal, Mode::SteadyState, 0.3, 0.7, Law::DiodeModel,
               Thermal::FullElectrothermalCouplingOled, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both sheets' iterate terms from one pass over twin elements give the bits of one pass per
// sheet, matrix and right-hand side, for each law and element kind;
// sheets whose elements differ, or a previous time level that adds terms, keep one pass each.
TEST(GlobalAssembler, PairedSheetPassGivesTheBitsOfOnePassPerSheet)
{
    struct Case {
        const char* name;
        Mode mode;
        double theta;
        Law law;
        bool triangles;
        bool paired;
    };
    // The last column is the expected decision. With theta 0.6 the previous time level adds terms,
    // so the assembler has to fall back to one pass per sheet; the other cases must take the
    // paired route.
    const Case cases[] = {
        {"diode direct triangles", Mode::Direct, 1.0, Law::DiodeModel, true, true},
        {"diode steady quads", Mode::SteadyState, 1.0, Law::DiodeModel, false, true},
        {"ohm transient theta 1", Mode::Transient, 1.0, Law::Ohm, true, true},
        {"table direct triangles", Mode::Direct, 1.0, Law::LocalJvFile, true, true},
        {"diode transient theta 0.6", Mode::Transient, 0.6, Law::DiodeModel, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = parameters(Method::FullNewton, c.mode, 1e-3, c.theta, c.law);
        // A J-V table that the potentials leave on both sides.
        auto& table = p.couplingElectric.subdomainCouplingParameters[0].localJVFileParameters;
        // The 21 points run from -0.1 to 0.4 in steps of 0.025. The table has to be complete
        // before the cell is built, because the cell copies the parameters and makes its laws from
        // them.
        table.jUnit = "A/m^2";
        table.vUnit = "V";
        for (int i = 0; i <= 20; ++i) {
            table.voltageValues.push_back(-0.1 + 0.025 * i);
            table.currentDensityValues.push_back(1e-3 * std::expm1((-0.1 + 0.025 * i) / 0.05) - 10.0);
        }
        Cell cell(p, 6, c.triangles);
        cell.fill();
        fem::ElLocalAssemblerFactory factory;
        BlockSystem paired(cell), apart(cell);
        // Turns pairing off for this assembler, which makes it the reference.
        apart.assembler.setPairedSheets(false);
        // The second round reuses both assemblers with a changed iterate, so reuse of kept data is
        // covered as well.
        for (int pass = 0; pass < 2; ++pass) {
            {
                paired.assembler.assembleSystem(1, cell.parameters, factory, *paired.matrix, *paired.rhs);
                apart.assembler.assembleSystem(1, cell.parameters, factory, *apart.matrix, *apart.rhs);
                // Read after an assembly, so that the answer describes the route just taken;
                // without this check a silent fallback would pass the bit comparison.
                EXPECT_EQ(paired.assembler.pairedSheets(), c.paired);
                EXPECT_FALSE(apart.assembler.pairedSheets());
                const auto nnz = static_cast<std::size_t>(paired.matrix->nonZeros());
                ASSERT_EQ(nnz, static_cast<std::size_t>(apart.matrix->nonZeros()));
                EXPECT_EQ(std::memcmp(paired.matrix->valuePtr(), apart.matrix->valuePtr(), sizeof(double) * nnz), 0);
                EXPECT_EQ(std::memcmp(paired.rhs->data(), apart.rhs->data(), sizeof(double) * paired.rhs->size()), 0);
                Eigen::VectorXd alone;
                // The residual alone must match the unpaired reference too.
                paired.assembler.assembleResidual(1, cell.parameters, factory, alone);
                EXPECT_EQ(std::memcmp(alone.data(), apart.rhs->data(), sizeof(double) * alone.size()), 0);
            }
            // Another iterate.
            *cell.current().getSolutionVector() *= 1.3;
        }
    }

    // A bottom element whose nodes are listed in another order is no twin.
    Cell cell(parameters(Method::FullNewton, Mode::Direct), 4, true);
    // The node view points into the element, so rotating it reorders the element itself. A
    // rotation keeps shape and orientation, so the sheets still coincide and just the order of the
    // local nodes differs. It has to happen before the assembler is built.
    const auto nodes = cell.mesh(bottom).getElements()[5]->getNodes();
    std::rotate(nodes.begin(), nodes.begin() + 1, nodes.end());
    cell.fill();
    fem::ElLocalAssemblerFactory factory;
    BlockSystem system(cell);
    system.assembler.assembleSystem(1, cell.parameters, factory, *system.matrix, *system.rhs);
    EXPECT_FALSE(system.assembler.pairedSheets());
}

TEST(BoundaryConditionsAssembler, NeumannAndRobinLineTermsInDirectMode)
{
    Cell cell(parameters(Method::None, Mode::Direct, 3.0), 3, true);
    auto& mesh = cell.mesh(top);
    std::vector<fem::Element*> lines;
    for (const auto& e : mesh.getBoundaryElements())
        lines.push_back(e.get());
    lines.push_back(mesh.getElements()[0].get()); // area elements are skipped
    // With k = 3 on the unit square the left edge consists of three lines of length 1/3.
    const double g = 4.0, a = 3.0, b = 0.2, length = 1.0 / 3.0;

    input::NeumannConditionParameters np(2, "left", 1, elec, pot);
    np.values = {g};
    np.unit = "A/m";
    auto neumann = std::make_shared<fem::NeumannCondition>(np, std::make_shared<fem::StartupCurve>(false, 0));
    neumann->setEntities(lines);
    input::RobinConditionParameters rp(2, "left", 1, elec, pot);
    rp.linearParameters.a = a;
    rp.linearParameters.b = b;
    auto robin = std::make_shared<fem::RobinCondition>(rp);
    robin->setEntities(lines);

    cell.fill();
    // The baseline without boundary terms. Subtracting it from later assemblies leaves the
    // contribution of one condition.
    const Dense plain = assemble(cell);
    cell.discretization.getConditionMap()->getNeumannConditionList().push_back(neumann);
    const Dense withNeumann = assemble(cell);
    // Left-edge nodes 0, 4, 8, 12: the corners lie on one line, the inner nodes on two.
    const Eigen::VectorXd dn = withNeumann.b - plain.b;
    // A line hands half of g*length to each end: 4/3/2 = 0.667 at a corner and twice that, 1.333,
    // at an inner node. The sum is g times the edge length 1, which is 4.
    EXPECT_NEAR(dn[0], g * length / 2, 1e-14);
    EXPECT_NEAR(dn[4], g * length, 1e-14);
    EXPECT_NEAR(dn[12], g * length / 2, 1e-14);
    EXPECT_NEAR(dn.sum(), g, 1e-13);

    // Removes the Neumann condition, so the next difference holds the Robin term alone.
    cell.discretization.getConditionMap()->getNeumannConditionList().clear();
    cell.discretization.getConditionMap()->getRobinConditionList().push_back(robin);
    const Dense withRobin = assemble(cell);
    const Eigen::MatrixXd dk = withRobin.a - plain.a;
    // The line mass matrix is length/6 times 2 on the diagonal and 1 beside it, and a*length/6 is
    // 1/6 here. The corner gets -1/3, neighbours -1/6, and the inner node, shared by two lines,
    // -2/3. The sign is negative because the flux is added to the right-hand side.
    EXPECT_NEAR(dk(0, 0), -a * length / 6 * 2, 1e-14);
    EXPECT_NEAR(dk(0, 4), -a * length / 6, 1e-14);
    EXPECT_NEAR(dk(4, 4), -a * length / 6 * 4, 1e-14);
    // Nodes 0 and 8 share no line, so nothing may couple them.
    EXPECT_NEAR(dk(0, 8), 0.0, 1e-14);
    // Right-hand side: integral of N_i a (u - b) along the line, exact for linear u.
    const Eigen::VectorXd& u = *cell.current().getSolutionVector();
    // Row 0 of the same line matrix applied to u - b; just the line between nodes 0 and 4 touches
    // the corner.
    const double expected0 = a * length / 6 * (2 * (u[0] - b) + (u[4] - b));
    EXPECT_NEAR((withRobin.b - plain.b)[0], expected0, 1e-13);
}

// Where conditions overlap on a node, a vertex wins over a line and a line over a surface.
// Afterwards the system must keep each constrained value fixed without losing its symmetry or its
// stored pattern.
TEST(GlobalAssembler, DirichletPrecedenceAndClearedRowsAndColumns)
{
    Cell cell(parameters(Method::FullNewton, Mode::Direct), 2);
    cell.fill();
    auto& mesh = cell.mesh(top);
    auto nodes = [&](std::initializer_list<int> ids) {
        std::vector<fem::Node*> out;
        for (int i : ids)
            out.push_back(mesh.getNodes()[static_cast<std::size_t>(i)].get());
        return out;
    };
    auto curve = std::make_shared<fem::StartupCurve>(false, 0);
    auto add = [&](fem::BoundaryGeomType type, double value, std::initializer_list<int> ids) {
        input::DirichletConditionParameters dp(static_cast<int>(type), "d", 1, elec, pot);
        dp.setValueSI(value);
        dp.unit = "V";
        auto c = std::make_shared<fem::DirichletCondition>(dp, curve);
        c->setEntities(nodes(ids));
        cell.discretization.getConditionMap()->getDirichletConditionList().push_back(c);
    };
    // Added from strongest to weakest, so applying them in list order with the last one winning
    // would leave 1.0 at all four nodes.
    add(fem::BoundaryGeomType::Vertex, 3.0, {0});
    add(fem::BoundaryGeomType::Line, 2.0, {0, 1, 2});
    add(fem::BoundaryGeomType::Surface, 1.0, {0, 1, 2, 3});

    BlockSystem system(cell);
    auto& [matrix, rhs, assembler] = system;
    fem::ElLocalAssemblerFactory factory;
    assembler.applyDirichletToSolution(0);
    // The previous level has to carry the prescribed values too, not just the iterate.
    for (fem::Dof* d : {&cell.current(), &cell.previous()}) {
        const Eigen::VectorXd& s = *d->getSolutionVector();
        EXPECT_EQ(s[0], 3.0);
        EXPECT_EQ(s[1], 2.0);
        EXPECT_EQ(s[2], 2.0);
        EXPECT_EQ(s[3], 1.0);
    }
    assembler.assemble(cell.parameters, factory);
    const Eigen::MatrixXd before(*matrix);
    // Clearing must store zeros and keep the entries, so that the sparsity pattern stays valid for
    // the next assembly.
    const auto stored = matrix->nonZeros();
    assembler.applyDirichletToSystem();
    const Eigen::MatrixXd after(*matrix);
    EXPECT_EQ(matrix->nonZeros(), stored);
    // A zero right-hand side with a lone diagonal entry makes the Newton update zero here, so the
    // value written into the solution stays. Keeping the assembled diagonal instead of 1 preserves
    // the scale of the matrix.
    for (int k : {0, 1, 2, 3}) {
        EXPECT_EQ((*rhs)[k], 0.0);
        EXPECT_EQ(after(k, k), before(k, k));
        EXPECT_NE(before(k, k), 0.0);
        EXPECT_EQ(after.row(k).cwiseAbs().sum(), std::abs(before(k, k)));
        EXPECT_EQ(after.col(k).cwiseAbs().sum(), std::abs(before(k, k)));
    }
    // Proves that the constrained node 1 was coupled to the free centre node 4 before, so clearing
    // the columns had something to remove.
    EXPECT_NE(before(4, 1), 0.0);
    // Clearing rows alone would leave the matrix unsymmetric.
    EXPECT_LT((after - after.transpose()).cwiseAbs().maxCoeff(), 1e-12 * after.cwiseAbs().maxCoeff());
    // A second pass gives the same constrained system.
    assembler.applyDirichletToSolution(0);
    assembler.assemble(cell.parameters, factory);
    assembler.applyDirichletToSystem();
    EXPECT_LT((Eigen::MatrixXd(*matrix) - after).norm(), 1e-12 * after.norm());
}

TEST(GlobalAssembler, SystemIsBitIdenticalForAnyThreadCountAndRun)
{
    // 13 x 13 nodes with two fields on two sheets give 676 unknowns, enough for the element loop
    // to be split among several threads.
    Cell cell(jouleHeatingTransient(0.7), 12);
    cell.fill();
    BlockSystem system(cell);
    auto& [matrix, rhs, assembler] = system;
    fem::ElLocalAssemblerFactory factory;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    assembler.assemble(cell.parameters, factory);
    // Copies the reference values, because the runs below write into the same matrix.
    const std::vector<double> a(matrix->valuePtr(), matrix->valuePtr() + matrix->nonZeros());
    const Eigen::VectorXd b = *rhs;
    // Guards against a comparison of two zero vectors, which would pass without proving anything.
    ASSERT_GT(b.cwiseAbs().maxCoeff(), 0.0);
    // Two runs on each thread count, the second into the matrix of the first.
    for (const int n : {2, 8, 8, 1}) {
        // Bit equality requires contributions to be summed in an order independent of the thread
        // that computed them, since floating point addition is not associative.
        omp_set_num_threads(n);
        assembler.assemble(cell.parameters, factory);
        ASSERT_EQ(matrix->nonZeros(), static_cast<Eigen::Index>(a.size()));
        EXPECT_EQ(std::memcmp(matrix->valuePtr(), a.data(), a.size() * sizeof(double)), 0) << n << " threads";
        EXPECT_EQ(std::memcmp(rhs->data(), b.data(), b.size() * sizeof(double)), 0) << n << " threads";
    }
    // The thread count is global to the process and would otherwise leak into later tests.
    omp_set_num_threads(threads);
}

// Every sweep step builds its own assembler: one of the same connectivity takes the pattern
// already built, one of another connectivity (here the same counts, other diagonals) builds its own.
TEST(GlobalAssembler, AssemblersOfTheSameConnectivityShareOnePattern)
{
    const auto p = parameters(Method::FullNewton, Mode::Direct);
    Cell cell(p, 4), same(p, 4), flipped(p, 4);
    for (Cell* c : {&cell, &same, &flipped})
        c->fill();
    // The first square's diagonal of the top sheet runs the other way.
    auto& elements = flipped.mesh(top).getElements();
    // Copies: the spans point into the elements replaced below.
    const std::vector<fem::Node*> a(elements[0]->getNodes().begin(), elements[0]->getNodes().end());
    const std::vector<fem::Node*> b(elements[1]->getNodes().begin(), elements[1]->getNodes().end());
    // Both new triangles contain a[1] and b[2], so that pair is now the shared diagonal. The
    // element count stays at two.
    elements[0] = std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{a[0], a[1], b[2]});
    elements[1] = std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{a[1], a[2], b[2]});

    // Built after the elements were exchanged, since the pattern follows from the connectivity
    // found at construction.
    BlockSystem first(cell);
    BlockSystem second(same);
    // Comparing addresses shows that the pattern is shared and not merely equal.
    EXPECT_EQ(&first.assembler.getPattern(), &second.assembler.getPattern());
    BlockSystem other(flipped);
    EXPECT_NE(&other.assembler.getPattern(), &first.assembler.getPattern());

    fem::ElLocalAssemblerFactory factory;
    first.assembler.assemble(p, factory);
    second.assembler.assemble(p, factory);
    ASSERT_EQ(first.matrix->nonZeros(), second.matrix->nonZeros());
    // Sharing the pattern must not mean sharing the values: each system fills its own matrix.
    EXPECT_EQ(std::memcmp(first.matrix->valuePtr(), second.matrix->valuePtr(),
                          static_cast<std::size_t>(first.matrix->nonZeros()) * sizeof(double)),
              0);
    EXPECT_EQ(*first.rhs, *second.rhs);
}

// The next sweep step's assembler on the same meshes takes the kept operator of the last one; on
// other meshes of the same connectivity (the pattern shared, the geometry not) it builds its own.
TEST(GlobalAssembler, KeptOperatorIsTakenOverOnTheSameMeshesOnly)
{
    const auto p = parameters(Method::FullNewton, Mode::Transient);
    // Doubling the edge leaves the stiffness of a two-dimensional element unchanged but multiplies
    // its mass matrix by four, so the mass terms are what tells the two geometries apart.
    Cell cell(p, 4), larger(p, 4, true, 2.0);
    for (Cell* c : {&cell, &larger})
        c->fill();
    fem::ElLocalAssemblerFactory factory;
    WholeTermsFactory wholeFactory;
    BlockSystem first(cell);
    first.assembler.assemble(p, factory);
    // Made while the first assembler still exists, as one sweep step follows another on the same
    // meshes.
    BlockSystem next(cell);
    next.assembler.assemble(p, factory);
    EXPECT_EQ(&first.assembler.getPattern(), &next.assembler.getPattern());
    ASSERT_EQ(first.matrix->nonZeros(), next.matrix->nonZeros());
    EXPECT_EQ(std::memcmp(first.matrix->valuePtr(), next.matrix->valuePtr(),
                          static_cast<std::size_t>(first.matrix->nonZeros()) * sizeof(double)),
              0);
    EXPECT_EQ(*first.rhs, *next.rhs);

    // The reference evaluates all terms per element on the larger mesh, so an operator taken over
    // from the smaller one would show as a difference.
    BlockSystem other(larger), whole(larger);
    EXPECT_EQ(&other.assembler.getPattern(), &first.assembler.getPattern());
    other.assembler.assemble(p, factory);
    whole.assembler.assemble(p, wholeFactory);
    const Eigen::MatrixXd a = Eigen::MatrixXd(*other.matrix), b = Eigen::MatrixXd(*whole.matrix);
    EXPECT_LT((a - b).cwiseAbs().maxCoeff(), 1e-13 * b.cwiseAbs().maxCoeff());
    EXPECT_LT((*other.rhs - *whole.rhs).cwiseAbs().maxCoeff(), 1e-12 * whole.rhs->cwiseAbs().maxCoeff());
}

// Throws when an element assembler is requested, which places the error inside the parallel
// element loop.
class FailingFactory : public fem::ElLocalAssemblerFactory {
public:
    std::unique_ptr<fem::LocalAssembler> create(int block, const fem::BlockData& b, fem::Element* e,
                                                std::shared_ptr<fem::SolutionMap> s,
                                                std::shared_ptr<fem::ConditionMap> c,
                                                const input::SimulationParameters& p, const core::Config* config,
                                                const fem::TransferLawMap* laws) override
    {
        throw std::runtime_error("element failed");
    }
};

// An exception that leaves an OpenMP region ends the program, so the assembler has to catch it
// inside the loop and throw it again afterwards with type and message intact.
TEST(GlobalAssembler, ExceptionInsideTheParallelLoopIsRethrown)
{
    Cell cell(parameters(Method::FullNewton, Mode::Direct), 6);
    BlockSystem system(cell);
    auto& [matrix, rhs, assembler] = system;
    FailingFactory failing;
    omp_set_num_threads(4);
    EXPECT_THROW(
        {
            try {
                assembler.assemble(cell.parameters, failing);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "element failed");
                // Thrown on so that the surrounding EXPECT_THROW still sees the exception after
                // its text was checked.
                throw;
            }
        },
        std::runtime_error);

    auto p = cell.parameters;
    p.timeIntegration.mode = Mode::Transient;
    fem::ElLocalAssemblerFactory factory;
    // The value 3 names neither sheet, so the factory has to refuse it instead of picking one of
    // them.
    const fem::BlockData wrong{static_cast<MeshIdentifier>(3), elec, pot};
    EXPECT_THROW(factory.create(0, wrong, cell.mesh(top).getElements()[0].get(), cell.discretization.getSolutionMap(),
                                cell.discretization.getConditionMap(), p, &cell.config, cell.laws.get()),
                 std::invalid_argument);
}

} // namespace
