#pragma once

#include <cmath>
#include <limits>

#include <Eigen/Core>
#include <Eigen/SparseCore>

namespace nls {

// What the minimisers of ½‖F(x)‖² share: the state at the accepted point and at the candidate,
// and how a candidate is evaluated and accepted. The functor evaluates F and its Jacobian at a
// point (`functor(x, f, J)`, leaving the system there), records each tried step
// (`recordStep(h)`) and can restore the system of the accepted point after a rejected candidate
// (`restore(x, f, J)`); the solver solves a linear system (`solve(A, b)`).
template <class Functor, class Solver, class Matrix, class Scalar>
class TrustRegionMinimizer {
public:
    using Vector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1>;

    TrustRegionMinimizer(Functor& functor_, Solver& solver_) : functor(functor_), solver(solver_) {}
    virtual ~TrustRegionMinimizer() = default;

    int k = 0;
    Functor& functor;
    Solver& solver;
    Vector f, g, fNew, xNew;
    Matrix J, JNew;

protected:
    // Evaluates F, J and the gradient at the starting point.
    void start(const Vector& x)
    {
        k = 0;
        const auto n = x.size();
        f = Vector::Zero(n);
        fNew = Vector::Zero(n);
        J = Matrix(n, n);
        JNew = Matrix(n, n);
        functor(x, f, J);
        g = J.transpose() * f;
    }

    // Records the step h and evaluates the candidate x + h; false when h is negligible.
    bool evaluateCandidate(const Vector& x, const Vector& h, Scalar epsilon)
    {
        functor.recordStep(h);
        if (h.norm() <= epsilon * (x.norm() + epsilon))
            return false;
        xNew = x + h;
        functor(xNew, fNew, JNew);
        return true;
    }

    // A candidate where F or its Jacobian is not finite counts as an infinite increase, so it is
    // rejected and the region shrinks.
    Scalar actualDecrease() const
    {
        if (!isFinite(fNew, JNew))
            return -std::numeric_limits<Scalar>::infinity();
        return Scalar(0.5) * f.squaredNorm() - Scalar(0.5) * fNew.squaredNorm();
    }

public:
    static bool isFinite(const Vector& v, const Matrix& m)
    {
        if (!v.allFinite())
            return false;
        for (Eigen::Index k = 0; k < m.outerSize(); ++k)
            for (typename Matrix::InnerIterator it(m, k); it; ++it)
                if (!std::isfinite(it.value()))
                    return false;
        return true;
    }

protected:
    void accept(Vector& x)
    {
        x = xNew;
        f = fNew;
        J = JNew;
        g = J.transpose() * f;
    }
};

} // namespace nls
