/*
 * Each step solves a damped normal equation for a candidate and keeps it only if the objective
 * falls. initialize must run before the first step, as it sets the damping and the matrix A = JᵀJ
 * that step reuses.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "nls/TrustRegionMinimizer.h"

namespace nls {

// Levenberg-Marquardt minimisation of ½‖F(x)‖² with Nielsen's damping update.
template <class Functor, class Solver, class Matrix, class Scalar>
class LevenbergMarquardt : public TrustRegionMinimizer<Functor, Solver, Matrix, Scalar> {
    using Base = TrustRegionMinimizer<Functor, Solver, Matrix, Scalar>;

public:
    using Base::Base;
    using Base::f;
    using Base::g;
    using Base::J;
    using Base::k;
    using typename Base::Vector;

    void initialize(const Vector& x, Scalar tau)
    {
        nu = 2;
        this->start(x);
        A = Matrix(J.transpose() * J);
        // A missing diagonal entry counts as 0.
        Scalar largest = 0;
        for (Eigen::Index i = 0; i < A.rows(); ++i)
            largest = std::max(largest, A.coeff(i, i));
        // Scales the damping to the problem: a largest diagonal entry of 50 with tau = 0.001 gives
        // mu = 0.05.
        mu = tau * largest;
    }

    // Returns whether the candidate was accepted; false too when the step was negligible.
    bool step(Vector& x, Scalar epsilon)
    {
        ++k;
        Matrix identity(A.rows(), A.cols());
        identity.setIdentity();
        const Matrix m = A + mu * identity;
        const Vector h = this->solver.solve(m, Vector(-g));
        if (!this->evaluateCandidate(x, h, epsilon))
            return false;
        // Actual decrease over the decrease the linear model predicts. A NaN ratio fails the test
        // below and counts as a rejection.
        const Scalar rho = this->actualDecrease() / (Scalar(0.5) * h.dot(mu * h - g));
        if (rho > 0) {
            this->accept(x);
            A = Matrix(J.transpose() * J);
            const Scalar t = 2 * rho - 1;
            // rho = 1 cuts mu to a third, rho = 0.5 keeps it, and rho = 0.1 raises it by 1.512.
            mu = mu * std::max(Scalar(1) / Scalar(3), Scalar(1) - t * t * t);
            nu = 2;
            return true;
        }
        // Consecutive rejections multiply mu by 2, 4, 8, so three in a row make it 64 times
        // larger; A stays as it was.
        mu = mu * nu;
        nu = 2 * nu;
        this->functor.restore(x, f, J);
        return false;
    }

    Scalar mu = 0;
    Scalar nu = 2;
    Matrix A;
};

} // namespace nls
