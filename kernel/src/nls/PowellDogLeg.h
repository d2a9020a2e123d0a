/*
 * Each step tries one candidate between the Gauss-Newton step hgn and the steepest-descent step
 * hsd, limited by the radius delta. initialize must run before step, because it sets delta and has
 * the base evaluate f, J and g at x. From then on step relies on f, J and g belonging to the
 * accepted x, and it changes x only on acceptance.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "nls/TrustRegionMinimizer.h"

namespace nls {

// Powell's dog-leg minimisation of ½‖F(x)‖² in a trust region of radius delta, with the
// Cauchy point −αg.
template <class Functor, class Solver, class Matrix, class Scalar>
class PowellDogLeg : public TrustRegionMinimizer<Functor, Solver, Matrix, Scalar> {
    using Base = TrustRegionMinimizer<Functor, Solver, Matrix, Scalar>;

public:
    using Base::Base;
    using Base::f;
    using Base::g;
    using Base::J;
    using Base::k;
    using typename Base::Vector;

    void initialize(const Vector& x, Scalar delta0)
    {
        delta = delta0;
        this->start(x);
    }

    bool step(Vector& x, Scalar epsilon)
    {
        ++k;
        const Vector jg = J * g;
        const Scalar alpha = g.squaredNorm() / jg.squaredNorm();
        const Vector hsd = -alpha * g;
        const Vector hgn = this->solver.solve(J, Vector(-f));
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
            // beta is the positive root that puts a + beta * ba on the boundary. Both forms are
            // equal, and the sign of c picks the one that adds rather than cancels. With a = 1,
            // hgn = 3, delta = 2: c = 2, d = 4, r = 3, root = 4, beta = 0.5, so hdl = 2.
            const Scalar beta = c <= 0 ? (-c + root) / d : r / (c + root);
            hdl = a + beta * ba;
        }
        if (!this->evaluateCandidate(x, hdl, epsilon))
            return false;
        const Vector predicted = f + J * hdl;
        const Scalar rho =
            this->actualDecrease() / (Scalar(0.5) * f.squaredNorm() - Scalar(0.5) * predicted.squaredNorm());
        const bool accepted = rho > 0;
        const Scalar length = hdl.norm();
        if (accepted)
            this->accept(x);
        if (rho > Scalar(0.75))
            delta = std::max(delta, 3 * length);
        else if (rho < Scalar(0.25))
            delta = delta / 2;
        if (!accepted)
            this->functor.restore(x, f, J);
        return accepted;
    }

    Scalar delta = 1;
};

} // namespace nls
