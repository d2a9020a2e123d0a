#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

#include <Eigen/Core>

#include "fem/EleType.h"

namespace fem {

class Node;

// Reference-element mathematics of one mesh cell. Elements point to the nodes
// of their mesh without owning them. Jacobians are indexed (physical coordinate,
// reference direction).
class Element {
public:
    Element(unsigned coordinateDimension, const std::vector<Node*>& nodes, EleType type, unsigned referenceDimension);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    virtual ~Element();

    virtual std::ostream& print(std::ostream& out) const;
    virtual void computeJacobian2D(Eigen::Matrix2d& jacobian, const LocalPoint& point) const;
    virtual void computeJacobian(Eigen::MatrixXd& jacobian, const LocalPoint& point) const;
    virtual double computeJacobianDeterminant(const LocalPoint& point) const;
    virtual double computeMeasure() const;
    virtual double computePolygonArea() const;
    virtual double getMeanEdgeLength() const;
    virtual unsigned getDimension() const { return coordinateDimension; }
    virtual std::vector<Node*>& getNodes() { return nodes; }
    virtual void setNode(unsigned localIndex, Node* node) { nodes[localIndex] = node; }
    virtual EleType getType() const { return type; }
    virtual std::size_t getNumberOfNodes() const { return nodes.size(); }
    virtual std::size_t getNumberOfShapeFunctions() const { return nodes.size(); }

    virtual double getShapeFunction(unsigned localNode, const LocalPoint& point) const = 0;
    virtual double getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint& point) const = 0;
    virtual double getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint& point) const = 0;
    virtual double getShapeFunctionDerivativeT(unsigned localNode, const LocalPoint& point) const = 0;
    // Reference gradient (d/dr, d/ds); line elements write d/dr only.
    virtual void getShapeFunctionGradient2D(unsigned localNode, const LocalPoint& point,
                                            Eigen::Vector2d& gradient) const;
    // Writes the first reference-dimension entries of a vector the caller has sized.
    virtual void getShapeFunctionGradient(unsigned localNode, const LocalPoint& point, Eigen::VectorXd& gradient) const;

    const std::vector<Node*>& getNodes() const { return nodes; }
    unsigned getReferenceDimension() const { return referenceDimension; }
    double computeJacobianDeterminantLU(const LocalPoint& point) const;

    void setCachedStiffnessMatrix(std::unique_ptr<Eigen::MatrixXd> matrix) { cachedStiffness = std::move(matrix); }
    const Eigen::MatrixXd* getCachedStiffnessMatrix() const { return cachedStiffness.get(); }

protected:
    // Local index of the k-th node met when walking the element boundary.
    virtual unsigned boundaryNode(unsigned k) const { return k; }
    // Refuses a local node index at or past count, naming the element ("Quad4") and its count ("four").
    static void checkLocalNodeIndex(unsigned localNode, unsigned count, const char* elementName, const char* countWord);

    std::vector<Node*> nodes;
    unsigned referenceDimension;
    unsigned coordinateDimension;
    EleType type;
    std::unique_ptr<Eigen::MatrixXd> cachedStiffness;
};

// Inverse and determinant of a 2x2 Jacobian; closed form unless nearly singular.
void invertJacobian2x2(const Eigen::Matrix2d& jacobian, Eigen::Matrix2d& inverse, double& determinant);

} // namespace fem
