/*
 * Declares a line element whose geometry rests on its length alone, so it overrides the Jacobian,
 * measure and area methods that the base derives from node sums. Both nodes must be present before
 * a length or Jacobian is asked for, as the length reads them directly.
 */
#pragma once

#include "fem/Element.h"

namespace fem {

// Two-node line, the boundary element; r in [-1, 1].
class EleLine2 : public ElementWithNodes<2> {
public:
    EleLine2(unsigned coordinateDimension, const std::vector<Node*>& nodes);

    // Fills a 2x2 form with a unit second direction, whereas computeJacobian yields a 1x1 matrix;
    // both have half the length as determinant.
    void computeJacobian2D(Eigen::Matrix2d& jacobian, const LocalPoint& point) const override;
    void computeJacobian(Eigen::MatrixXd& jacobian, const LocalPoint& point) const override;
    double computeMeasure() const override;
    double computePolygonArea() const override;
    double getShapeFunction(unsigned localNode, const LocalPoint& point) const override;
    double getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint& point) const override;
    double getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint& point) const override;
    double getShapeFunctionDerivativeT(unsigned localNode, const LocalPoint& point) const override;
    void getShapeFunctionGradient2D(unsigned localNode, const LocalPoint& point,
                                    Eigen::Vector2d& gradient) const override;
    void getShapeFunctionGradient(unsigned localNode, const LocalPoint& point,
                                  Eigen::VectorXd& gradient) const override;
    virtual void getHalfLength(double& halfLength) const;

private:
    void checkLocalNode(unsigned localNode) const;
    double length() const;
};

} // namespace fem
