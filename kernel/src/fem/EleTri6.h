/*
 * Declares the six-node triangle: it supplies shape functions, their derivatives and the boundary
 * order, while node storage, Jacobians and area come from the base classes, which call back into
 * these overrides.
 */
#pragma once

#include "fem/Element.h"

namespace fem {

class EleTri6 : public ElementWithNodes<6> {
public:
    EleTri6(unsigned coordinateDimension, const std::vector<Node*>& nodes);

    std::ostream& print(std::ostream& out) const override;
    double getShapeFunction(unsigned localNode, const LocalPoint& point) const override;
    double getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint& point) const override;
    double getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint& point) const override;
    double getShapeFunctionDerivativeT(unsigned localNode, const LocalPoint& point) const override;

protected:
    unsigned boundaryNode(unsigned k) const override;

private:
    void checkLocalNode(unsigned localNode) const;
};

} // namespace fem
