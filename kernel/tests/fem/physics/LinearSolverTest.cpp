/*
 * Checks the linear solvers behind one factory: selection by name, convergence norms, solutions,
 * choice of factorisation and error messages. StripSystem owns the discretization, matrix,
 * right-hand side and criteria, and make() hands them to a solver by pointer. A test can therefore
 * overwrite the matrix, the vector or the criteria in place and the same solver sees the new
 * values. solve() puts its result into the update and adds it to the solution, while solveSystem()
 * returns a result and leaves both alone. bandOperator supplies matrices whose symmetry and
 * definiteness follow from two numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/solvers/BiCGSTABSolver.h"
#include "fem/physics/solvers/LinearSolver.h"
#include "fem/physics/solvers/MKLPardisoSolver.h"
#include "fem/physics/solvers/SparseLUSolver.h"
#include "storage/Container.h"

namespace {

using fem::LinearSolver;
using fem::MeshIdentifier;
using input::ConvergenceType;
using input::NormType;
using SparseMatrix = LinearSolver::SparseMatrix;

// Returns the text of an expected exception. An exception of another type passes through and fails
// the test, and a call that does not throw yields a marker text that matches no expected message.
template <typename E, typename F>
std::string messageOf(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception of the expected kind>";
}

// A top electrode strip of n triangles (n + 2 nodes), numbered for a coupling method.
struct StripSystem {
    fem::Discretization d;
    input::ConvergenceParameters convergence;
    std::shared_ptr<SparseMatrix> matrix = std::make_shared<SparseMatrix>();
    std::shared_ptr<Eigen::VectorXd> rhs = std::make_shared<Eigen::VectorXd>();
    int unknowns = 0;

    // Nodes alternate between the lines y = 0 and y = 1, and the integer division i / 2 gives x.
    // Four nodes thus lie at (0,0), (0,1), (1,0) and (1,1).
    StripSystem(int triangles, int couplingMethod)
    {
        auto mesh = std::make_shared<fem::Mesh>("TopElectrode", MeshIdentifier::TopElectrode);
        for (int i = 0; i < triangles + 2; ++i)
            mesh->getNodes().push_back(std::make_unique<fem::Node>(i, i / 2, i % 2, 0.0));
        // Even and odd triangles list their nodes in a different order so that all run
        // counterclockwise: 0, 2, 1 for the first and 1, 2, 3 for the second.
        for (int i = 0; i < triangles; ++i) {
            auto n = [&](int k) { return mesh->getNodes()[k].get(); };
            mesh->getElements().push_back(
                std::make_unique<fem::EleTri3>(2, i % 2 == 0 ? std::vector<fem::Node*>{n(i), n(i + 2), n(i + 1)}
                                                             : std::vector<fem::Node*>{n(i), n(i + 1), n(i + 2)}));
        }
        d.addMesh(mesh);
        const auto structure = fem::makeSolverBlockStructure(0, couplingMethod);
        d.setupSolverBlocks(structure);
        d.getSolutionMap()->initialize(structure, *d.getMeshes());
        d.getDof()->initialize(structure, *d.getMeshes());
        // The size is read back from the numbered block, as it depends on the coupling method and
        // not only on the node count.
        unknowns = static_cast<int>(solution().getBlockSolution(0).size());
    }

    fem::Dof& solution() { return *d.getSolutionMap()->getSecondSolution(); }
    fem::Dof& update() { return *d.getDof(); }

    // Each call creates a new solver on the same shared matrix and vector, so solvers made one
    // after another see the same system but keep no factorisation in common.
    std::unique_ptr<LinearSolver> make(const std::string& name)
    {
        input::LinearSolverParameters p;
        p.solverName = name;
        return fem::createLinearSolver(0, &convergence, p, d, matrix, rhs, nullptr);
    }
};

// Banded operator: diagonal d, neighbours at distance 1 and 3, unsymmetric part c.
SparseMatrix bandOperator(int n, double d, double c)
{
    // For c = 0 the matrix is symmetric. An inner row has four neighbours of −1, so a diagonal of
    // 4.5 dominates their sum of 4 and makes it positive definite, while 1.3 leaves it indefinite.
    // With c = 0.4 the entries are −0.6 above and −1.4 below the diagonal; their magnitudes still
    // add up to 4, so dominance is kept.
    std::vector<Eigen::Triplet<double>> t;
    for (int i = 0; i < n; ++i) {
        t.emplace_back(i, i, d);
        // Distance 3 drops out near the end of the matrix: for n = 4 it gives only the pair (0,3)
        // and (3,0).
        for (int k : {1, 3})
            if (i + k < n) {
                t.emplace_back(i, i + k, -1.0 + c);
                t.emplace_back(i + k, i, -1.0 - c);
            }
    }
    SparseMatrix a(n, n);
    a.setFromTriplets(t.begin(), t.end());
    return a;
}

// Names match by exact spelling, so wrong case, a trailing blank, the empty name and unknown names
// all fall back to the default solver rather than raise an error.
TEST(LinearSolverFactory, SelectsBySolverNameExactly)
{
    StripSystem s(2, 0);
    EXPECT_NE(dynamic_cast<fem::BiCGSTABSolver*>(s.make("BiCGSTAB").get()), nullptr);
    EXPECT_NE(dynamic_cast<fem::SparseLUSolver*>(s.make("SparseLU").get()), nullptr);
    for (const char* name : {"", "bicgstab", "SparseLU ", "Pardiso", "UMFPACK"})
        EXPECT_NE(dynamic_cast<fem::MKLPardisoSolver*>(s.make(name).get()), nullptr) << '"' << name << '"';
}

// Coupling method 3 carries a temperature beside the potential, and the containers come in that
// order. They are used after the temporary solver is gone, so they must not depend on its
// lifetime.
TEST(LinearSolverFactory, HandsOutTheBlockSolutionAsContainers)
{
    StripSystem s(2, 3);
    const auto containers = s.make("")->getSolution();
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(containers[0]->name, "Potential_0");
    EXPECT_EQ(containers[1]->name, "Temperature_0");
}

// The columns are absolute residual, relative residual, absolute update and relative update. The
// residual is the right-hand side, and the relative forms divide by the same norm of the solution.
TEST(LinearSolverNorms, SixteenNormsOnHandVectors)
{
    StripSystem s(2, 0);
    ASSERT_EQ(s.unknowns, 4);
    // The solution has L1 norm 5, L2 norm 3, largest magnitude 2 and RMS 3 / √4 = 1.5. These are
    // the divisors in the table below.
    s.solution().insertBlockSolution(0, Eigen::Vector4d(1, -2, 2, 0));
    s.update().insertBlockSolution(0, Eigen::Vector4d(0.5, 0, -1, 0.5));
    *s.rhs = Eigen::Vector4d(3, -4, 0, 0);
    auto solver = s.make("");
    // L2 norm of the update: 0.25 + 1 + 0.25 = 1.5 under the root.
    const double r15 = std::sqrt(1.5);
    const double expected[4][4] = {
        {7.0, 7.0 / 5.0, 2.0, 2.0 / 5.0},             // L1
        {5.0, 5.0 / 3.0, r15, r15 / 3.0},             // L2
        {4.0, 2.0, 1.0, 0.5},                         // Lmax
        {2.5, 2.5 / 1.5, r15 / 2.0, r15 / 2.0 / 1.5}, // RMS
    };
    // The loop indices are cast to the enums, so the table rows and columns must keep the order of
    // the enum values.
    for (int norm = 0; norm < 4; ++norm)
        for (int type = 0; type < 4; ++type) {
            s.convergence.norm = static_cast<NormType>(norm);
            s.convergence.type = static_cast<ConvergenceType>(type);
            EXPECT_NEAR(solver->getNorm(), expected[norm][type], 1e-14) << "norm " << norm << " type " << type;
        }

    // A zero solution leaves the relative forms at their absolute values.
    s.solution().insertBlockSolution(0, Eigen::Vector4d::Zero());
    // Types 1 and 3 are the relative forms and type − 1 is the absolute form beside each. With a
    // zero norm of the solution the division is left out, so no infinity or NaN appears.
    for (int norm = 0; norm < 4; ++norm)
        for (int type : {1, 3}) {
            s.convergence.norm = static_cast<NormType>(norm);
            s.convergence.type = static_cast<ConvergenceType>(type);
            EXPECT_NEAR(solver->getNorm(), expected[norm][type - 1], 1e-14) << "norm " << norm << " type " << type;
        }

    // An empty right-hand side must give 0 in every norm, including Lmax, which has no entry to
    // pick, and RMS, which would divide by a count of 0.
    s.rhs->resize(0);
    for (int norm = 0; norm < 4; ++norm) {
        s.convergence.norm = static_cast<NormType>(norm);
        s.convergence.type = ConvergenceType::AbsoluteResidual;
        EXPECT_EQ(solver->getNorm(), 0.0);
    }
}

TEST(LinearSolverNorms, UnsupportedNormAndTypeAreRefusedWithTheirMessages)
{
    StripSystem s(2, 0);
    auto solver = s.make("");
    // The value 4 lies just past the four norms, so getNorm() refuses it before it looks at the
    // convergence type.
    s.convergence.norm = static_cast<NormType>(4);
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { solver->getNorm(); }),
              "Error: Only the ConvergenceNorm::L1, L2, Lmax and RMS norms are currently supported!;"
              "In LinearSolver::getNorm(... \n");
    // With a valid norm but an invalid type the refusal comes from the function of that norm,
    // hence the differing name in each message.
    const char* names[] = {"getL1Norm", "getL2Norm", "getLMaxNorm", "getRMSNorm"};
    for (int norm = 0; norm < 4; ++norm) {
        s.convergence.norm = static_cast<NormType>(norm);
        s.convergence.type = static_cast<ConvergenceType>(7);
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { solver->getNorm(); }),
                  std::string("Error: Please specify a valid convergence type!;In LinearSolver::") + names[norm] +
                      "(... \n");
    }
}

// One system to solve: diagonal and convection go to bandOperator as d and c. Cholesky is expected
// only for the purely electric system that is symmetric and positive definite; the electrothermal
// one goes to LU even with symmetric values.
struct SystemCase {
    const char* name;
    int couplingMethod;
    double diagonal;
    double convection;
    bool cholesky; // expected choice of the default solver
};

TEST(LinearSolvers, AllThreeSolveSymmetricAndUnsymmetricSystemsAndUpdateTheSolution)
{
    const SystemCase cases[] = {
        {"electric, symmetric positive definite", 0, 4.5, 0.0, true}, {"electric, unsymmetric", 0, 4.5, 0.4, false},
        {"electric, symmetric indefinite", 0, 1.3, 0.0, false},       {"electrothermal, symmetric", 3, 4.5, 0.0, false},
        {"electrothermal, unsymmetric", 3, 4.5, 0.4, false},
    };
    for (const auto& c : cases)
        for (const char* name : {"", "SparseLU", "BiCGSTAB"}) {
            if (std::string(name) == "BiCGSTAB" && c.diagonal < 2.0)
                continue; // no convergence promised for indefinite systems
            StripSystem s(30, c.couplingMethod);
            *s.matrix = bandOperator(s.unknowns, c.diagonal, c.convection);
            *s.rhs = Eigen::VectorXd::LinSpaced(s.unknowns, -1.0, 2.0);
            // A non-zero start shows that solve() adds the update to the solution instead of
            // replacing it.
            const Eigen::VectorXd start = Eigen::VectorXd::Constant(s.unknowns, 0.25);
            s.solution().insertBlockSolution(0, start);
            auto solver = s.make(name);
            solver->solve();
            // The update itself solves the system, so the residual is checked with x and not with
            // the new solution.
            const Eigen::VectorXd x = s.update().getBlockSolution(0);
            EXPECT_LT((*s.matrix * x - *s.rhs).norm(), 1e-10 * s.rhs->norm()) << c.name << " / " << name;
            EXPECT_LT((s.solution().getBlockSolution(0) - start - x).norm(), 1e-14) << c.name << " / " << name;
            // The cast succeeds only for the empty name, so the choice of factorisation is checked
            // for the default solver alone.
            if (auto* direct = dynamic_cast<fem::MKLPardisoSolver*>(solver.get()))
                EXPECT_EQ(direct->lastSolveUsedCholesky(), c.cholesky) << c.name;

            // The system is linear, so twice the right-hand side must return twice x. The stored
            // update must still equal x exactly afterwards.
            const Eigen::VectorXd y = solver->solveSystem(*s.matrix, 2.0 * *s.rhs);
            EXPECT_LT((y - 2.0 * x).norm(), 1e-9 * x.norm()) << c.name << " / " << name;
            EXPECT_EQ(s.update().getBlockSolution(0), x) << "solveSystem touches no solution";
        }
}

// One solver is kept for all steps, because the test is about what it remembers between solves: a
// factorisation or a decision from an earlier matrix must not be used for new values.
TEST(LinearSolvers, DefaultSolverFollowsTheValuesAcrossRefactorisations)
{
    StripSystem s(30, 0);
    auto solver = s.make("");
    auto* direct = dynamic_cast<fem::MKLPardisoSolver*>(solver.get());
    *s.rhs = Eigen::VectorXd::Ones(s.unknowns);
    // Same pattern throughout: symmetric, then unsymmetric values, then symmetric again.
    for (double c : {0.0, 0.3, 0.0}) {
        *s.matrix = bandOperator(s.unknowns, 4.5, c);
        solver->solve();
        const Eigen::VectorXd x = s.update().getBlockSolution(0);
        EXPECT_LT((*s.matrix * x - *s.rhs).norm(), 1e-12 * s.rhs->norm()) << c;
        EXPECT_EQ(direct->lastSolveUsedCholesky(), c == 0.0);
    }
    // An entry above the diagonal without its partner below is unsymmetric unless it is 0.
    for (double lone : {0.5, 0.0}) {
        // Entry (2,10) lies outside the band, so coeffRef inserts it. With the value 0 it stays in
        // the pattern without a partner at (10,2), yet the values are symmetric and Cholesky is
        // still expected.
        SparseMatrix a = bandOperator(s.unknowns, 4.5, 0.0);
        a.coeffRef(2, 10) = lone;
        *s.matrix = a;
        solver->solve();
        EXPECT_EQ(direct->lastSolveUsedCholesky(), lone == 0.0) << lone;
    }
    // An indefinite system goes to LU for its pattern only: a new pattern tries Cholesky again.
    *s.matrix = bandOperator(s.unknowns, 1.3, 0.0);
    // This matrix is symmetric, so symmetry alone does not decide: Cholesky cannot complete on it
    // and the solver has to end up with LU.
    solver->solve();
    EXPECT_FALSE(direct->lastSolveUsedCholesky());
    SparseMatrix definite = bandOperator(s.unknowns, 4.5, 0.0);
    // The pair (0,5) and (5,0) is new to the pattern. Row 5 now sums to 4.1 beside the diagonal,
    // still below 4.5, so the matrix stays positive definite.
    definite.coeffRef(0, 5) = definite.coeffRef(5, 0) = -0.1;
    *s.matrix = definite;
    solver->solve();
    EXPECT_TRUE(direct->lastSolveUsedCholesky());
}

// Codes outside 0 to −11 share one text, tried here just below the range and just above it. Both a
// failed Cholesky and a singular matrix map to −4, so they read the same to the user.
TEST(LinearSolvers, DefaultSolverErrorTable)
{
    const std::pair<int, const char*> table[] = {
        {0, "No error"},
        {-1, "Input inconsistent"},
        {-2, "Not enough memory"},
        {-3, "Reordering problem"},
        {-4, "Zero pivot, numerical factorization or iterative refinement problem"},
        {-5, "Unclassified (internal) error"},
        {-6, "Reordering failed"},
        {-7, "Diagonal matrix is singular"},
        {-8, "32-bit integer overflow problem"},
        {-9, "Not enough memory for OOC"},
        {-10, "Problems with opening OOC temporary files"},
        {-11, "Read/write problems with the OOC data file"},
        {-12, "Unknown error code"},
        {1, "Unknown error code"},
    };
    for (const auto& [code, text] : table)
        EXPECT_STREQ(fem::MKLPardisoSolver::errorText(code), text) << code;

    using S = platform::SparseSolverStatus;
    const std::pair<S, int> codes[] = {{S::Ok, 0},
                                       {S::InvalidInput, -1},
                                       {S::OutOfMemory, -2},
                                       {S::OrderingFailed, -3},
                                       {S::NotPositiveDefinite, -4},
                                       {S::Singular, -4},
                                       {S::InternalError, -5},
                                       {S::IntegerOverflow, -8}};
    for (const auto& [status, code] : codes)
        EXPECT_EQ(fem::MKLPardisoSolver::errorCode(status), code) << platform::toString(status);
}

TEST(LinearSolvers, FailuresAreErrorsAndLeaveTheSolutionUntouched)
{
    StripSystem s(2, 0);
    // Last row and column are explicit zeros: singular, and b is not in the range.
    *s.matrix = bandOperator(4, 4.0, 0.0);
    // Only values are cleared, not entries, so the pattern stays that of a regular system. The two
    // conditions pick inner index 3 and the last outer vector, which together are the last row and
    // column in either storage order.
    for (int k = 0; k < s.matrix->nonZeros(); ++k)
        if (s.matrix->innerIndexPtr()[k] == 3 || k >= s.matrix->outerIndexPtr()[3])
            s.matrix->valuePtr()[k] = 0.0;
    *s.rhs = Eigen::Vector4d::Ones();
    // Four distinct values, so that a partial or reordered write to the solution would show.
    const Eigen::VectorXd start = Eigen::Vector4d(1, 2, 3, 4);
    s.solution().insertBlockSolution(0, start);

    // Only the beginning of each message is compared, because the rest of the two iterative and LU
    // texts is left open.
    const std::pair<const char*, const char*> expected[] = {
        {"", "SuiteSparse UMFPACK solver: Error during symbolic factorization (Zero pivot, numerical factorization "
             "or iterative refinement problem) - the system is singular: no Dirichlet contact fixes the potential of "
             "the top electrode (check its contacts' boundary names)"},
        {"SparseLU", "SparseLU solver: Error during factorization ("},
        {"BiCGSTAB", "BiCGSTAB solver: Error during solve ("},
    };
    for (const auto& [name, message] : expected) {
        auto solver = s.make(name);
        const std::string what = messageOf<std::runtime_error>([&] { solver->solve(); });
        EXPECT_EQ(what.rfind(message, 0), 0u) << name << ": " << what;
        EXPECT_EQ(s.solution().getBlockSolution(0), start) << name;
        // The update must also keep its initial zeros, so a failed solve leaves no half-written
        // result there.
        EXPECT_EQ(s.update().getBlockSolution(0), Eigen::Vector4d::Zero()) << name;
    }

    // A floating conductance network: singular only up to rounding, so the factorisations pass
    // with a tiny pivot, and b carries a net current that nothing takes away.
    {
        // Three conductances in a chain of four nodes. setFromTriplets adds up duplicates, so the
        // diagonal becomes 0.1, 0.4, 1.0 and 0.7 and each row sums to zero up to rounding. The
        // right-hand side sums to 1, so no solution exists.
        const double g[] = {0.1, 0.3, 0.7};
        std::vector<Eigen::Triplet<double>> t;
        for (int i = 0; i < 3; ++i)
            for (const auto& [r, c, v] :
                 {std::tuple{i, i, g[i]}, {i + 1, i + 1, g[i]}, {i, i + 1, -g[i]}, {i + 1, i, -g[i]}})
                t.emplace_back(r, c, v);
        s.matrix->setFromTriplets(t.begin(), t.end());
        *s.rhs = Eigen::Vector4d(1, 0, 0, 0);
        // The default solver reports this from CHOLMOD and not UMFPACK: the matrix is symmetric
        // and its pivots do not stop the Cholesky factorisation, so the error appears at a later
        // stage than for the explicit zeros above.
        const std::pair<const char*, const char*> singular[] = {
            {"", "SuiteSparse CHOLMOD solver: Error during decomposition/solve stage (Zero pivot, numerical "
                 "factorization or iterative refinement problem) - the system is singular: no Dirichlet contact "
                 "fixes the potential of the top electrode"},
            {"SparseLU", "SparseLU solver: Error during "},
        };
        for (const auto& [name, message] : singular) {
            auto solver = s.make(name);
            const std::string what = messageOf<std::runtime_error>([&] { solver->solve(); });
            EXPECT_EQ(what.rfind(message, 0), 0u) << name << ": " << what;
            EXPECT_EQ(s.solution().getBlockSolution(0), start) << name;
        }
    }

    auto direct = s.make("");
    *s.matrix = bandOperator(4, 4.0, 0.0);
    // Sizes that do not fit give an error, not an out-of-range read. A right-hand side of 3 for 4
    // unknowns is reported at the solve stage, a matrix of 3 by 4 already at the symbolic one.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { direct->solveSystem(*s.matrix, Eigen::VectorXd::Ones(3)); }),
              "SuiteSparse UMFPACK solver: Error during decomposition/solve stage (Input inconsistent)");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { direct->solveSystem(SparseMatrix(3, 4), Eigen::VectorXd(3)); }),
              "SuiteSparse UMFPACK solver: Error during symbolic factorization (Input inconsistent)");
}

// An overflowed entry is named as such, with the unknown it sits on and the term it comes from,
// before any factorisation could call it a zero pivot.
TEST(LinearSolvers, NonFiniteEntriesAreNamedBeforeFactorising)
{
    StripSystem s(2, 0);
    const Eigen::VectorXd start = Eigen::Vector4d(1, 2, 3, 4);
    s.solution().insertBlockSolution(0, start);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case spoils one place only, either the diagonal entry of the row or its right-hand
    // side, so the message must name exactly that place.
    struct Case {
        int row;
        double matrixValue, rhsValue;
        const char* message;
    };
    const Case cases[] = {
        {1, inf, 1.0,
         "SuiteSparse solver: the assembled system holds a non-finite entry (matrix row 1: potential of the top "
         "electrode at node 1, column 1); it comes from the sheet term of the top electrode (its sheet conductance "
         "1/rSquare, or conductivity times thickness, times the time step dt in a transient run, or the coupling "
         "law's derivative): a parameter is out of range"},
        {2, 4.0, nan,
         "SuiteSparse solver: the assembled system holds a non-finite entry (right-hand side row 2: potential of "
         "the top electrode at node 2); it comes from the coupling law's current or the sheet currents at the "
         "present potentials: a parameter is out of range"},
    };
    for (const Case& c : cases) {
        *s.matrix = bandOperator(4, 4.0, 0.0);
        // In the second case 4.0 equals the diagonal already there, so the matrix stays regular
        // and only the NaN in the right-hand side can cause the error.
        s.matrix->coeffRef(c.row, c.row) = c.matrixValue;
        *s.rhs = Eigen::Vector4d::Ones();
        (*s.rhs)[c.row] = c.rhsValue;
        auto solver = s.make("");
        EXPECT_EQ(messageOf<std::runtime_error>([&] { solver->solve(); }), c.message) << c.row;
        EXPECT_EQ(s.solution().getBlockSolution(0), start) << c.row;
    }
}

} // namespace
