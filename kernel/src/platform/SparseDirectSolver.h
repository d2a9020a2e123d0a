#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

namespace platform {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// Outcome of an analysis, factorisation or solve, independent of the library underneath.
enum class SparseSolverStatus {
    Ok,
    InvalidInput, // not square, unsorted or out-of-range indices, wrong vector size, no factorisation yet
    OutOfMemory,
    OrderingFailed,
    NotPositiveDefinite, // Cholesky met a non-positive pivot
    Singular,            // LU met a zero pivot
    IntegerOverflow,     // the factor does not fit 32-bit indices
    InternalError,
};

const char* toString(SparseSolverStatus status);

// Keeps BLAS on the calling thread: the kernel runs its own OpenMP threads, and a
// threaded BLAS underneath them was measured many times slower. Safe to call often.
void holdBlasToOneThread();

// Supernodal Cholesky factorisation over CHOLMOD for symmetric positive definite
// matrices. Only the lower triangle of A is read. The symbolic analysis is kept while
// the pattern stays the same, so repeated factorisations are numeric only.
class CholeskySolver {
public:
    CholeskySolver();
    ~CholeskySolver();
    CholeskySolver(const CholeskySolver&) = delete;
    CholeskySolver& operator=(const CholeskySolver&) = delete;

    SparseSolverStatus analyze(const SparseMatrix& a);
    // Analyses first when nothing is analysed yet or the pattern differs from the analysed one.
    SparseSolverStatus factorize(const SparseMatrix& a);
    SparseSolverStatus solve(const Eigen::VectorXd& b, Eigen::VectorXd& x);

    // Number of symbolic analyses so far: a caller can see that the analysis was reused.
    int analysisCount() const { return analyses; }
    bool factorized() const { return hasFactor; }
    // Whether the current analysis was made for a's pattern.
    bool analysedFor(const SparseMatrix& a) const;
    // Bytes held by the numeric factor (0 before the first factorisation).
    std::size_t factorBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    int analyses = 0;
    bool hasFactor = false;
};

// General sparse LU over UMFPACK; the symbolic analysis is kept while the pattern stays the same.
class LUSolver {
public:
    LUSolver();
    ~LUSolver();
    LUSolver(const LUSolver&) = delete;
    LUSolver& operator=(const LUSolver&) = delete;

    SparseSolverStatus analyze(const SparseMatrix& a);
    SparseSolverStatus factorize(const SparseMatrix& a);
    // The matrix passed must be the one last factorised (UMFPACK refines against it).
    SparseSolverStatus solve(const SparseMatrix& a, const Eigen::VectorXd& b, Eigen::VectorXd& x);

    int analysisCount() const { return analyses; }
    bool factorized() const { return numeric != nullptr; }
    std::size_t factorBytes() const;

private:
    void freeNumeric();
    void freeSymbolic();

    void* symbolic = nullptr;
    void* numeric = nullptr;
    int rows = 0;
    std::vector<int> patternOuter;
    std::vector<int> patternInner;
    int analyses = 0;
    std::vector<double> control;
};

} // namespace platform
