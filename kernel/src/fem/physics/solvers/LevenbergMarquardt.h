#pragma once

#include <algorithm>
#include <cmath>

#include <Eigen/Core>
#include <Eigen/SparseCore>

namespace fem {

// Levenberg-Marquardt minimisation of ½‖F(x)‖² with Nielsen's damping update. The functor
// evaluates F and its Jacobian at a point (and leaves the system there), records each tried
// step and can restore the system of the accepted point after a rejected candidate.
template <class Functor, class Solver, class Matrix, class Scalar>
class LevenbergMarquardt {
public:
    using Vector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1>;

    LevenbergMarquardt(Functor& functor_, Solver& solver_) : functor(functor_), solver(solver_) {}
    virtual ~LevenbergMarquardt() = default;

    void initialize(const Vector& x, Scalar tau)
    {
        k = 0;
        nu = 2;
        const auto n = x.size();
        f = Vector::Zero(n);
        fNew = Vector::Zero(n);
        J = Matrix(n, n);
        JNew = Matrix(n, n);
        functor(x, f, J);
        A = Matrix(J.transpose() * J);
        g = J.transpose() * f;
        // A missing diagonal entry counts as 0.
        Scalar largest = 0;
        for (Eigen::Index i = 0; i < A.rows(); ++i)
            largest = std::max(largest, A.coeff(i, i));
        mu = tau * largest;
    }

    // Returns whether the candidate was accepted; false too when the step was negligible.
    bool step(Vector& x, Scalar epsilon)
    {
        ++k;
        Matrix identity(A.rows(), A.cols());
        identity.setIdentity();
        const Matrix m = A + mu * identity;
        const Vector h = solver.solve(m, Vector(-g));
        functor.recordStep(h);
        if (h.norm() <= epsilon * (x.norm() + epsilon))
            return false;
        const Vector xNew = x + h;
        functor(xNew, fNew, JNew);
        const Scalar rho = (Scalar(0.5) * f.squaredNorm() - Scalar(0.5) * fNew.squaredNorm()) /
                           (Scalar(0.5) * h.dot(mu * h - g));
        if (rho > 0) {
            x = xNew;
            J = JNew;
            f = fNew;
            A = Matrix(J.transpose() * J);
            g = J.transpose() * f;
            const Scalar t = 2 * rho - 1;
            mu = mu * std::max(Scalar(1) / Scalar(3), Scalar(1) - t * t * t);
            nu = 2;
            return true;
        }
        mu = mu * nu;
        nu = 2 * nu;
        functor.restore(x, f, J);
        return false;
    }

    int k = 0;
    Functor& functor;
    Solver& solver;
    Scalar mu = 0;
    Scalar nu = 2;
    Vector f, g, fNew;
    Matrix J, JNew, A;
};

} // namespace fem
