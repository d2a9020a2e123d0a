/*
 * Each step picks the Newton step, a shortened steepest-descent step or a point between the two,
 * so that its length stays within delta, and moves x only when rho is positive. initialize must
 * run first; after that f, J and g belong to the last accepted point, so the caller passes the
 * same x back unchanged.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include <Eigen/Core>
#include <Eigen/SparseCore>

namespace fem {

// Powell's dog-leg minimisation of ½‖F(x)‖² in a trust region of radius delta, with the
// Cauchy point −αg. Functor requirements as for LevenbergMarquardt.
template <class Functor, class Solver, class Matrix, class Scalar>
class PowellDogLeg {
public:
    using Vector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1>;

    PowellDogLeg(Functor& functor_, Solver& solver_) : functor(functor_), solver(solver_) {}
    virtual ~PowellDogLeg() = default;

    void initialize(const Vector& x, Scalar delta0)
    {
        k = 0;
        delta = delta0;
        const auto n = x.size();
        f = Vector::Zero(n);
        fNew = Vector::Zero(n);
        J = Matrix(n, n);
        JNew = Matrix(n, n);
        functor(x, f, J);
        g = J.transpose() * f;
    }

    // False means x did not move: the step was negligible or the candidate was rejected.
    bool step(Vector& x, Scalar epsilon)
    {
        ++k;
        const Vector jg = J * g;
        // Minimises ‖f − αJg‖ along −g. With J = 2 and f = 3, g is 6, jg 12, alpha 0.25 and hsd
        // −1.5.
        const Scalar alpha = g.squaredNorm() / jg.squaredNorm();
        const Vector hsd = -alpha * g;
        const Vector hgn = solver.solve(J, Vector(-f));
        Vector hdl;
        if (delta > hgn.norm()) {
            hdl = hgn;
        } else if (hsd.norm() >= delta) {
            hdl = (delta / hsd.norm()) * hsd;
        } else {
            const Vector& a = hsd;
            const Vector ba = hgn - a;
            const Scalar c = a.dot(ba);
            const Scalar d = ba.squaredNorm();
            const Scalar r = delta * delta - a.squaredNorm();
            const Scalar root = std::sqrt(c * c + d * r);
            // Positive root of ‖a + beta·ba‖ = delta, in the form that avoids subtracting nearly
            // equal numbers. For a = ba = (1, 0) and delta 1.5, c is 1, r 1.25 and root 1.5, so
            // beta is 0.5.
            const Scalar beta = c <= 0 ? (-c + root) / d : r / (c + root);
            hdl = a + beta * ba;
        }
        functor.recordStep(hdl);
        if (hdl.norm() <= epsilon * (x.norm() + epsilon))
            return false;
        const Vector xNew = x + hdl;
        functor(xNew, fNew, JNew);
        const Vector predicted = f + J * hdl;
        const Scalar rho = (Scalar(0.5) * f.squaredNorm() - Scalar(0.5) * fNew.squaredNorm()) /
                           (Scalar(0.5) * f.squaredNorm() - Scalar(0.5) * predicted.squaredNorm());
        const bool accepted = rho > 0;
        const Scalar length = hdl.norm();
        if (accepted) {
            x = xNew;
            f = fNew;
            J = JNew;
            g = J.transpose() * f;
        }
        // With delta 1 and rho 0.9, a length of 1 gives 3 and a length of 0.2 keeps 1. From 0.25
        // to 0.75 delta stays.
        if (rho > Scalar(0.75))
            delta = std::max(delta, 3 * length);
        else if (rho < Scalar(0.25))
            delta = delta / 2;
        // The trial evaluation left the functor's state at xNew, so it has to be set back to x.
        if (!accepted)
            functor.restore(x, f, J);
        return accepted;
    }

    int k = 0;
    Functor& functor;
    Solver& solver;
    Scalar delta = 1;
    Vector f, g, fNew;
    Matrix J, JNew;
};

} // namespace fem
