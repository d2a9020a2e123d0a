#include "la/DirectSolver.h"

#include <string>

#include "la/BiCGSTABSolver.h"
#include "la/SparseLUSolver.h"
#include "la/SparsityPattern.h"

namespace la {

namespace {

// Bound on the true relative residual of a direct solve; loose enough for badly conditioned
// large systems, which solve to far below it.
constexpr double acceptedResidual = 1e-6;

} // namespace

struct DirectSolver::Factorization {
    platform::CholeskySolver cholesky;
    platform::LUSolver lu;
    bool notPositiveDefinite = false; // Cholesky failed on the pattern it analysed: go straight to LU
    bool usedCholesky = false;
};

DirectSolver::DirectSolver(bool choleskyAllowed_)
    : choleskyAllowed(choleskyAllowed_), recurring(std::make_unique<Factorization>()),
      other(std::make_unique<Factorization>())
{
}

DirectSolver::~DirectSolver() = default;

int DirectSolver::errorCode(platform::SparseSolverStatus status)
{
    using S = platform::SparseSolverStatus;
    switch (status) {
    case S::Ok: return 0;
    case S::InvalidInput: return -1;
    case S::OutOfMemory: return -2;
    case S::OrderingFailed: return -3;
    case S::NotPositiveDefinite:
    case S::Singular: return -4;
    case S::InternalError: return -5;
    case S::IntegerOverflow: return -8;
    }
    return -5;
}

const char* DirectSolver::errorText(int code)
{
    switch (code) {
    case 0: return "No error";
    case -1: return "Input inconsistent";
    case -2: return "Not enough memory";
    case -3: return "Reordering problem";
    case -4: return "Zero pivot, numerical factorization or iterative refinement problem";
    case -5: return "Unclassified (internal) error";
    case -6: return "Reordering failed";
    case -7: return "Diagonal matrix is singular";
    case -8: return "32-bit integer overflow problem";
    case -9: return "Not enough memory for OOC";
    case -10: return "Problems with opening OOC temporary files";
    case -11: return "Read/write problems with the OOC data file";
    default: return "Unknown error code";
    }
}

bool DirectSolver::lastSolveUsedCholesky() const { return recurring->usedCholesky; }

Eigen::VectorXd DirectSolver::factorizeAndSolve(Factorization& f, const SparseMatrix& a, const Eigen::VectorXd& b)
{
    // The messages name the library that ran: CHOLMOD for a Cholesky factorisation, UMFPACK otherwise.
    const auto fail = [&](const char* phase, platform::SparseSolverStatus status, bool cholesky) {
        const std::string text = std::string(cholesky ? "SuiteSparse CHOLMOD" : "SuiteSparse UMFPACK") +
                                 " solver: Error during " + phase + " (" + errorText(errorCode(status)) + ")";
        if (status == platform::SparseSolverStatus::Singular ||
            status == platform::SparseSolverStatus::NotPositiveDefinite)
            throw SingularSystemError(text);
        throw std::runtime_error(text);
    };
    constexpr const char* analysisPhase = "symbolic factorization";
    constexpr const char* solvePhase = "decomposition/solve stage";

    if (a.rows() != a.cols() || a.rows() == 0)
        fail(analysisPhase, platform::SparseSolverStatus::InvalidInput, false);
    if (b.size() != a.rows())
        fail(solvePhase, platform::SparseSolverStatus::InvalidInput, false);
    SparseMatrix compressed;
    const SparseMatrix* m = &a;
    if (!a.isCompressed()) {
        compressed = a;
        compressed.makeCompressed();
        m = &compressed;
    }
    if (f.notPositiveDefinite && !f.cholesky.analysedFor(*m))
        f.notPositiveDefinite = false;

    // Cholesky reads one triangle only, so it gets a system only when its values are symmetric.
    f.usedCholesky = !f.notPositiveDefinite && choleskyAllowed && hasSymmetricValues(*m);
    if (f.usedCholesky) {
        const auto status = f.cholesky.factorize(*m);
        if (status == platform::SparseSolverStatus::NotPositiveDefinite) {
            f.notPositiveDefinite = true;
            f.usedCholesky = false;
        } else if (status != platform::SparseSolverStatus::Ok) {
            fail(analysisPhase, status, true);
        }
    }
    if (!f.usedCholesky) {
        const auto status = f.lu.factorize(*m);
        if (status != platform::SparseSolverStatus::Ok)
            fail(analysisPhase, status, false);
    }

    Eigen::VectorXd x;
    const auto status = f.usedCholesky ? f.cholesky.solve(b, x) : f.lu.solve(*m, b, x);
    if (status != platform::SparseSolverStatus::Ok)
        fail(solvePhase, status, f.usedCholesky);
    // A matrix that is singular only up to rounding (a sheet without any Dirichlet contact) factorises
    // with a tiny pivot and no complaint; the result then misses b by its order of magnitude.
    if (!x.allFinite() || !((*m * x - b).norm() <= acceptedResidual * b.norm()))
        fail(solvePhase, platform::SparseSolverStatus::Singular, f.usedCholesky);
    return x;
}

Eigen::VectorXd DirectSolver::solveRecurring(const SparseMatrix& a, const Eigen::VectorXd& b)
{
    return factorizeAndSolve(*recurring, a, b);
}

Eigen::VectorXd DirectSolver::solve(const SparseMatrix& a, const Eigen::VectorXd& b)
{
    return factorizeAndSolve(*other, a, b);
}

std::unique_ptr<LinearSolver> createLinearSolver(const std::string& name, bool choleskyAllowed)
{
    if (name == "BiCGSTAB")
        return std::make_unique<BiCGSTABSolver>();
    if (name == "SparseLU")
        return std::make_unique<SparseLUSolver>();
    return std::make_unique<DirectSolver>(choleskyAllowed);
}

} // namespace la
