#pragma once

// The solver loop that the Levenberg-Marquardt and dog-leg solvers share.

#include <boost/exception/get_error_info.hpp>

#include <limits>

#include "core/PhaseTimes.h"
#include "core/VANTOException.h"
#include "fem/Discretization.h"
#include "fem/physics/solvers/LinearSolver.h"
#include "fem/physics/solvers/NonlinearSolver.h"
#include "fem/physics/solvers/VANTOFunctor.h"

namespace fem::detail {

constexpr double minimizerEpsilon = 1e-15;
// A residual beyond this comes from a law evaluated far outside its range.
constexpr double explodedResidual = 1e100;

inline bool isNormInfinite(const VANTOException& e)
{
    const VANTOExceptionType* kind = boost::get_error_info<VANTOExceptionTypeInfo>(e);
    return kind != nullptr && *kind == VANTOExceptionType::NormIsInfinite;
}

// `Minimizer` is LevenbergMarquardt or PowellDogLeg (nls/) over VANTOFunctor and VANTOSolver.
// With `loop` false: one minimiser step, no print, no history, no exception handling.
template <template <class, class, class, class> class Minimizer, class Solver>
void runTrustRegion(Solver& self, const char* label, bool loop, unsigned timeStep,
                    const input::SimulationParameters& parameters, SystemAssembly& assembly, LinearSolver& linearSolver,
                    Dof& solution, Dof& update, Eigen::VectorXd& rightHandSide, SparseSystemMatrix& matrix,
                    double initialDelta)
{
    if (loop) {
        self.converged = false;
        self.diverged = false;
        self.normHistory.clear();
        self.printSeparatorLine();
    }
    if (!assembly.isAssembled()) {
        const phase::Scope timing(phase::Assembly);
        assembly.assemble(timeStep, parameters);
    }
    Eigen::VectorXd x = solution.getBlockSolution(static_cast<unsigned>(self.blockIndex));
    VANTOFunctor functor(timeStep, static_cast<unsigned>(self.blockIndex), assembly, solution, update, rightHandSide,
                         matrix, parameters);
    VANTOSolver vantoSolver(&linearSolver);
    Minimizer<VANTOFunctor, VANTOSolver, SparseSystemMatrix, double> minimizer(functor, vantoSolver);
    minimizer.initialize(x, initialDelta);
    // Without a finite F and Jacobian at the start, or with an exploded F, there is no step to
    // take: stop before the linear solver sees the system.
    const double startNorm = minimizer.isFinite(minimizer.f, minimizer.J) ? minimizer.f.stableNorm()
                                                                          : std::numeric_limits<double>::infinity();
    if (!(startNorm <= explodedResidual)) {
        self.norm = startNorm;
        if (loop) {
            self.normHistory.push_back(self.norm);
            self.diverged = true;
            self.printDivergence(label, 1, self.norm);
        }
        assembly.setAssembled(false);
        return;
    }
    if (!loop) {
        minimizer.step(x, minimizerEpsilon);
        self.norm = linearSolver.getNorm();
    } else {
        for (std::uint32_t i = 1; i <= self.maxIterations; ++i) {
            try {
                minimizer.step(x, minimizerEpsilon);
                self.norm = linearSolver.getNorm();
            } catch (VANTOException& e) {
                if (!isNormInfinite(e))
                    throw;
                self.norm = 1e99;
            }
            self.printProgress(label, i, self.norm);
            self.normHistory.push_back(self.norm);
            if (self.tolerance > self.norm) {
                self.converged = true;
                break;
            }
        }
    }
    assembly.setAssembled(false);
}

} // namespace fem::detail
