/*
 * Runs the three linear solvers on small banded systems and checks solutions, the choice between
 * Cholesky and LU, and the failure messages. Solvers come from a factory by name or are built
 * directly; solveRecurring handles the system that returns with new values, solve any other
 * system. The default solver picks its factorisation from the symmetry and definiteness of the
 * matrix, and lastSolveUsedCholesky reports the pick for the recurring system. Helper functions
 * build definite, indefinite, exactly singular and nearly singular matrices for this.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "../support/MessageOf.h"
#include "la/BiCGSTABSolver.h"
#include "la/DirectSolver.h"
#include "la/LinearSolver.h"
#include "la/SparseLUSolver.h"

namespace {

using la::SparseMatrix;

// Banded operator: diagonal d, neighbours at distance 1 and 3, unsymmetric part c.
SparseMatrix bandOperator(int n, double d, double c)
{
    // A row has at most four neighbours, and their magnitudes add up to at most 4 for the values
    // of c used here. A diagonal of 4.5 therefore dominates, and with c = 0 the matrix is
    // symmetric positive definite. With 1.3 and n = 32 the all-ones vector gives 32 · 1.3 - 2 ·
    // (31 + 29) = -78.4, so the matrix is indefinite.
    std::vector<Eigen::Triplet<double>> t;
    for (int i = 0; i < n; ++i) {
        t.emplace_back(i, i, d);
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

TEST(LinearSolverFactory, SelectsBySolverNameExactly)
{
    // The temporary solver lives until the end of the full expression, so the cast pointer may be
    // compared here but not kept.
    EXPECT_NE(dynamic_cast<la::BiCGSTABSolver*>(la::createLinearSolver("BiCGSTAB").get()), nullptr);
    EXPECT_NE(dynamic_cast<la::SparseLUSolver*>(la::createLinearSolver("SparseLU").get()), nullptr);
    // Names must match to the letter: wrong case, a trailing space or an unknown name is no error
    // and yields the default solver.
    for (const char* name : {"", "bicgstab", "SparseLU ", "Pardiso", "UMFPACK"})
        EXPECT_NE(dynamic_cast<la::DirectSolver*>(la::createLinearSolver(name).get()), nullptr) << '"' << name << '"';
}

// One system together with the factorisation the default solver should choose for it. Cholesky
// needs all three: no temperature, symmetric values and a positive definite matrix.
struct SystemCase {
    const char* name;
    bool temperature; // a block with a temperature: no Cholesky
    double diagonal;
    double convection;
    bool cholesky; // expected choice of the default solver
};

TEST(LinearSolvers, AllThreeSolveSymmetricAndUnsymmetricSystems)
{
    const SystemCase cases[] = {
        {"electric, symmetric positive definite", false, 4.5, 0.0, true},
        {"electric, unsymmetric", false, 4.5, 0.4, false},
        {"electric, symmetric indefinite", false, 1.3, 0.0, false},
        {"electrothermal, symmetric", true, 4.5, 0.0, false},
        {"electrothermal, unsymmetric", true, 4.5, 0.4, false},
    };
    for (const auto& c : cases)
        for (const char* name : {"", "SparseLU", "BiCGSTAB"}) {
            if (std::string(name) == "BiCGSTAB" && c.diagonal < 2.0)
                continue; // no convergence promised for indefinite systems
            const int n = c.temperature ? 64 : 32;
            const SparseMatrix a = bandOperator(n, c.diagonal, c.convection);
            const Eigen::VectorXd b = Eigen::VectorXd::LinSpaced(n, -1.0, 2.0);
            // The second argument permits Cholesky. The electrothermal symmetric case is as
            // definite as the electric one and still has to go to LU, because this flag forbids
            // the other choice.
            auto solver = la::createLinearSolver(name, !c.temperature);
            const Eigen::VectorXd x = solver->solveRecurring(a, b);
            EXPECT_LT((a * x - b).norm(), 1e-10 * b.norm()) << c.name << " / " << name;
            // The cast gives null for the two other solvers, so the choice is checked for the
            // default one alone.
            if (auto* direct = dynamic_cast<la::DirectSolver*>(solver.get()))
                EXPECT_EQ(direct->lastSolveUsedCholesky(), c.cholesky) << c.name;

            // The system is linear, so twice the right-hand side must give twice the solution,
            // here through the other entry point.
            const Eigen::VectorXd y = solver->solve(a, 2.0 * b);
            EXPECT_LT((y - 2.0 * x).norm(), 1e-9 * x.norm()) << c.name << " / " << name;
        }
}

TEST(LinearSolvers, DefaultSolverFollowsTheValuesAcrossRefactorisations)
{
    const int n = 32;
    la::DirectSolver direct;
    const Eigen::VectorXd b = Eigen::VectorXd::Ones(n);
    // Same pattern throughout: symmetric, then unsymmetric values, then symmetric again.
    for (double c : {0.0, 0.3, 0.0}) {
        // One solver object sees all three matrices, so the choice has to follow the current
        // values: unsymmetric values in the second round must not keep the third from returning to
        // Cholesky.
        const SparseMatrix a = bandOperator(n, 4.5, c);
        const Eigen::VectorXd x = direct.solveRecurring(a, b);
        EXPECT_LT((a * x - b).norm(), 1e-12 * b.norm()) << c;
        EXPECT_EQ(direct.lastSolveUsedCholesky(), c == 0.0);
    }
    // An entry above the diagonal without its partner below is unsymmetric unless it is 0.
    for (double lone : {0.5, 0.0}) {
        SparseMatrix a = bandOperator(n, 4.5, 0.0);
        // Distance 8 is outside the band, so this stores a new entry even when its value is 0; a
        // partner that is not stored counts as 0.
        a.coeffRef(2, 10) = lone;
        direct.solveRecurring(a, b);
        EXPECT_EQ(direct.lastSolveUsedCholesky(), lone == 0.0) << lone;
    }
    // An indefinite system goes to LU for its pattern only: a new pattern tries Cholesky again.
    direct.solveRecurring(bandOperator(n, 1.3, 0.0), b);
    EXPECT_FALSE(direct.lastSolveUsedCholesky());
    SparseMatrix definite = bandOperator(n, 4.5, 0.0);
    // Distance 5 is not in the band either, which makes this a new pattern. The matrix stays
    // definite, as the off-diagonal magnitudes of a row reach at most 4.1 against 4.5.
    definite.coeffRef(0, 5) = definite.coeffRef(5, 0) = -0.1;
    direct.solveRecurring(definite, b);
    EXPECT_TRUE(direct.lastSolveUsedCholesky());
    // The other systems keep their own factorisation: an unsymmetric one leaves the choice of the
    // recurring one as it was.
    direct.solve(bandOperator(n, 4.5, 0.3), b);
    EXPECT_TRUE(direct.lastSolveUsedCholesky());
}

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
        EXPECT_STREQ(la::DirectSolver::errorText(code), text) << code;

    using S = platform::SparseSolverStatus;
    // A matrix that is not positive definite and a singular one share the code -4, so the text
    // alone cannot tell them apart.
    const std::pair<S, int> codes[] = {{S::Ok, 0},
                                       {S::InvalidInput, -1},
                                       {S::OutOfMemory, -2},
                                       {S::OrderingFailed, -3},
                                       {S::NotPositiveDefinite, -4},
                                       {S::Singular, -4},
                                       {S::InternalError, -5},
                                       {S::IntegerOverflow, -8}};
    for (const auto& [status, code] : codes)
        EXPECT_EQ(la::DirectSolver::errorCode(status), code) << platform::toString(status);
}

// A singular system of four unknowns: the last row and column are explicit zeros, and b is not
// in the range.
SparseMatrix zeroLastRow()
{
    SparseMatrix a = bandOperator(4, 4.0, 0.0);
    // Entries of row 3 are found by their inner index and those of column 3 by their position from
    // the start of that column. Overwriting the values keeps them in the pattern, so the zeros
    // reach the solver as stored entries.
    for (int k = 0; k < a.nonZeros(); ++k)
        if (a.innerIndexPtr()[k] == 3 || k >= a.outerIndexPtr()[3])
            a.valuePtr()[k] = 0.0;
    return a;
}

// A floating conductance network: singular only up to rounding, so the factorisations pass
// with a tiny pivot, and b = e₀ carries a net current that nothing takes away.
SparseMatrix floatingNetwork()
{
    const double g[] = {0.1, 0.3, 0.7};
    std::vector<Eigen::Triplet<double>> t;
    // Every conductance adds its 2 × 2 block, and setFromTriplets sums entries at the same place:
    // the second diagonal becomes 0.1 + 0.3 = 0.4. Rows sum to 0 apart from rounding, so a
    // constant vector is almost in the null space.
    for (int i = 0; i < 3; ++i)
        for (const auto& [r, c, v] :
             {std::tuple{i, i, g[i]}, {i + 1, i + 1, g[i]}, {i, i + 1, -g[i]}, {i + 1, i, -g[i]}})
            t.emplace_back(r, c, v);
    SparseMatrix a(4, 4);
    a.setFromTriplets(t.begin(), t.end());
    return a;
}

TEST(LinearSolvers, FailuresAreErrorsAndSingularOnesSaySo)
{
    const Eigen::VectorXd ones = Eigen::Vector4d::Ones();
    const std::pair<const char*, const char*> expected[] = {
        {"", "SuiteSparse UMFPACK solver: Error during symbolic factorization (Zero pivot, numerical factorization "
             "or iterative refinement problem)"},
        {"SparseLU", "SparseLU solver: Error during factorization ("},
        {"BiCGSTAB", "BiCGSTAB solver: Error during solve ("},
    };
    for (const auto& [name, message] : expected) {
        auto solver = la::createLinearSolver(name);
        // The last equation reads 0 = 1. Searching backwards from position 0 finds the text at the
        // very start or not at all, so this is a prefix test that leaves the details in brackets
        // open.
        const std::string what = messageOf<std::runtime_error>([&] { solver->solveRecurring(zeroLastRow(), ones); });
        EXPECT_EQ(what.rfind(message, 0), 0u) << name << ": " << what;
    }
    // Only the direct solver tells a singular system from other failures; the text is whole.
    la::DirectSolver direct;
    EXPECT_EQ(messageOf<la::SingularSystemError>([&] { direct.solveRecurring(zeroLastRow(), ones); }),
              expected[0].second);

    const Eigen::VectorXd e0 = Eigen::Vector4d(1, 0, 0, 0);
    // This matrix is symmetric and its tiny pivot lets Cholesky through, so the error names
    // CHOLMOD and the solve stage, whereas the exact zeros above end in an UMFPACK message.
    EXPECT_EQ(messageOf<la::SingularSystemError>([&] { la::DirectSolver().solveRecurring(floatingNetwork(), e0); }),
              "SuiteSparse CHOLMOD solver: Error during decomposition/solve stage (Zero pivot, numerical "
              "factorization or iterative refinement problem)");
    // The stage is left open here, since rounding decides whether the factorisation or the solve
    // notices the singularity.
    const std::string lu = messageOf<std::runtime_error>([&] { la::SparseLUSolver().solve(floatingNetwork(), e0); });
    EXPECT_EQ(lu.rfind("SparseLU solver: Error during ", 0), 0u) << lu;

    // Inconsistent input is an error of its own kind.
    const SparseMatrix a = bandOperator(4, 4.0, 0.0);
    const auto wrongSize = [&] { direct.solve(a, Eigen::VectorXd::Ones(3)); };
    EXPECT_EQ(messageOf<std::runtime_error>(wrongSize),
              "SuiteSparse UMFPACK solver: Error during decomposition/solve stage (Input inconsistent)");
    try {
        // The text was checked above; the second call checks the type. The handler for the
        // singular kind has to stand first, because one for std::runtime_error would take that
        // error too.
        wrongSize();
        ADD_FAILURE() << "no error";
    } catch (const la::SingularSystemError&) {
        ADD_FAILURE() << "inconsistent input taken for a singular system";
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(messageOf<std::runtime_error>([&] { direct.solve(SparseMatrix(3, 4), Eigen::VectorXd(3)); }),
              "SuiteSparse UMFPACK solver: Error during symbolic factorization (Input inconsistent)");
}

} // namespace
