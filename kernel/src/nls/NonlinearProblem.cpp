/*
 * Supplies the default behaviour of a nonlinear problem and the norm and finiteness checks on its
 * residual and Jacobian.
 */
#include "nls/NonlinearProblem.h"

#include <cmath>

namespace nls {

double NonlinearProblem::convergenceNorm(const Eigen::VectorXd& /*x*/, const Eigen::VectorXd& /*step*/,
                                         const Eigen::VectorXd& negativeResidual)
{
    return residualNorm(negativeResidual);
}

void NonlinearProblem::evaluateResidual(Eigen::VectorXd& x, Eigen::VectorXd& negativeResidual)
{
    // A scratch matrix takes the Jacobian and is dropped on return, so each call costs a full
    // assembly unless a problem overrides this.
    la::SparseMatrix jacobian;
    evaluate(x, negativeResidual, jacobian);
}

double residualNorm(const Eigen::VectorXd& residual)
{
    if (residual.size() == 0)
        return 0.0;
    const double value = residual.norm();
    // Squares of finite entries can overflow where the norm itself does not.
    return std::isfinite(value) || !residual.allFinite() ? value : residual.stableNorm();
}

bool isFinite(const Eigen::VectorXd& residual, const la::SparseMatrix& jacobian)
{
    if (!residual.allFinite())
        return false;
    // Visits the stored entries only; the others are implicit zeros and therefore finite.
    for (Eigen::Index k = 0; k < jacobian.outerSize(); ++k)
        for (la::SparseMatrix::InnerIterator it(jacobian, k); it; ++it)
            if (!std::isfinite(it.value()))
                return false;
    return true;
}

} // namespace nls
