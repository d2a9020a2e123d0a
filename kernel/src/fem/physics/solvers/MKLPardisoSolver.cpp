#include "fem/physics/solvers/MKLPardisoSolver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "fem/Dof.h"
#include "fem/physics/solvers/SystemDiagnosis.h"
#include "la/SparsityPattern.h"

namespace fem {

namespace {

// Bound on the true relative residual of a direct solve; loose enough for badly conditioned
// large systems, which solve to far below it.
constexpr double acceptedResidual = 1e-6;

} // namespace

struct MKLPardisoSolver::Factorization {
    platform::CholeskySolver cholesky;
    platform::LUSolver lu;
    bool notPositiveDefinite = false; // Cholesky failed on the pattern it analysed: go straight to LU
    bool usedCholesky = false;
};

MKLPardisoSolver::MKLPardisoSolver(int blockIndex, const input::ConvergenceParameters* convergenceParameters,
                                   Discretization& discretization, const std::shared_ptr<SparseMatrix>& matrix,
                                   const std::shared_ptr<Eigen::VectorXd>& rightHandSide,
                                   SimulationInfo* simulationInfo)
    : LinearSolver(blockIndex, convergenceParameters, discretization, matrix, rightHandSide, simulationInfo),
      discretization(&discretization), system(std::make_unique<Factorization>()),
      other(std::make_unique<Factorization>())
{
}

MKLPardisoSolver::~MKLPardisoSolver() = default;

int MKLPardisoSolver::errorCode(platform::SparseSolverStatus status)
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

const char* MKLPardisoSolver::errorText(int code)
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

bool MKLPardisoSolver::lastSolveUsedCholesky() const { return system->usedCholesky; }

bool MKLPardisoSolver::blockHasTemperature() const
{
    const auto& blocks = solution->getSolverBlocks();
    if (blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= blocks.size())
        return false;
    for (const auto& [mesh, meshBlock] : blocks[blockIndex].meshBlocks)
        for (const auto& [pde, pdeBlock] : meshBlock.pdeBlocks)
            for (const auto& q : pdeBlock.quantityBlocks)
                if (q.quantity == SolutionQuantity::Temperature)
                    return true;
    return false;
}

Eigen::VectorXd MKLPardisoSolver::factorizeAndSolve(Factorization& f, const SparseMatrix& a, const Eigen::VectorXd& b)
{
    // The messages name the library that ran: CHOLMOD for a Cholesky factorisation, UMFPACK otherwise.
    const auto fail = [&](const char* phase, platform::SparseSolverStatus status, bool cholesky) {
        std::string text = std::string(cholesky ? "SuiteSparse CHOLMOD" : "SuiteSparse UMFPACK") +
                           " solver: Error during " + phase + " (" + errorText(errorCode(status)) + ")";
        if (status == platform::SparseSolverStatus::Singular ||
            status == platform::SparseSolverStatus::NotPositiveDefinite)
            text += " - " + singularSystemCause(*discretization, blockIndex);
        throw std::runtime_error(text);
    };
    constexpr const char* analysisPhase = "symbolic factorization";
    constexpr const char* solvePhase = "decomposition/solve stage";

    if (a.rows() != a.cols() || a.rows() == 0)
        fail(analysisPhase, platform::SparseSolverStatus::InvalidInput, false);
    if (b.size() != a.rows())
        fail(solvePhase, platform::SparseSolverStatus::InvalidInput, false);
    // Two sheets that nothing holds give a singular system, consistent enough that a factorisation
    // may pass it with a tiny pivot and hand Newton an arbitrary common potential.
    if (!floatingChecked) {
        floatingCause = floatingDeviceCause(*discretization);
        floatingChecked = true;
    }
    if (!floatingCause.empty())
        throw std::runtime_error("SuiteSparse solver: " + floatingCause);
    // Overflowed entries would surface as a zero pivot; say what they are instead.
    if (const std::string nonFinite = describeNonFiniteEntry(*discretization, blockIndex, a, b); !nonFinite.empty())
        throw std::runtime_error("SuiteSparse solver: " + nonFinite);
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
    f.usedCholesky = !f.notPositiveDefinite && !blockHasTemperature() && la::hasSymmetricValues(*m);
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

void MKLPardisoSolver::solve() { storeUpdate(solveStep(*matrix, *rightHandSide)); }

Eigen::VectorXd MKLPardisoSolver::solveStep(const SparseMatrix& a, const Eigen::VectorXd& b)
{
    return factorizeAndSolve(*system, a, b);
}

Eigen::VectorXd MKLPardisoSolver::solveSystem(const SparseMatrix& a, const Eigen::VectorXd& b)
{
    return factorizeAndSolve(*other, a, b);
}

} // namespace fem
