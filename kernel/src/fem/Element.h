#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "fem/EleType.h"

namespace fem {

class Node;

// Reference-element mathematics of one mesh cell. Elements point to the nodes
// of their mesh without owning them; the concrete element type holds those
// pointers inline (see ElementWithNodes). Jacobians are indexed (physical
// coordinate, reference direction).
class Element {
public:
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
    // The count is fixed when the element is made; only the order may change.
    virtual std::span<Node*> getNodes() { return {nodeArray, nodeCount}; }
    virtual void setNode(unsigned localIndex, Node* node) { nodeArray[localIndex] = node; }
    virtual EleType getType() const { return type; }
    virtual std::size_t getNumberOfNodes() const { return nodeCount; }
    virtual std::size_t getNumberOfShapeFunctions() const { return nodeCount; }

    virtual double getShapeFunction(unsigned localNode, const LocalPoint& point) const = 0;
    virtual double getShapeFunctionDerivativeR(unsigned localNode, const LocalPoint& point) const = 0;
    virtual double getShapeFunctionDerivativeS(unsigned localNode, const LocalPoint& point) const = 0;
    virtual double getShapeFunctionDerivativeT(unsigned localNode, const LocalPoint& point) const = 0;
    // Reference gradient (d/dr, d/ds); line elements write d/dr only.
    virtual void getShapeFunctionGradient2D(unsigned localNode, const LocalPoint& point,
                                            Eigen::Vector2d& gradient) const;
    // Writes the first reference-dimension entries of a vector the caller has sized.
    virtual void getShapeFunctionGradient(unsigned localNode, const LocalPoint& point, Eigen::VectorXd& gradient) const;

    std::span<Node* const> getNodes() const { return {nodeArray, nodeCount}; }
    unsigned getReferenceDimension() const { return referenceDimension; }
    double computeJacobianDeterminantLU(const LocalPoint& point) const;

    void setCachedStiffnessMatrix(std::unique_ptr<Eigen::MatrixXd> matrix) { cachedStiffness = std::move(matrix); }
    const Eigen::MatrixXd* getCachedStiffnessMatrix() const { return cachedStiffness.get(); }

protected:
    Element(unsigned coordinateDimension, EleType type, unsigned referenceDimension);
    // Called once by ElementWithNodes, whose array outlives this base.
    void attachNodes(Node** array, std::size_t count);

    // Local index of the k-th node met when walking the element boundary.
    virtual unsigned boundaryNode(unsigned k) const { return k; }
    // Refuses a local node index at or past count, naming the element ("Quad4") and its count ("four").
    static void checkLocalNodeIndex(unsigned localNode, unsigned count, const char* elementName, const char* countWord);

    // A mesh holds about two elements per node: the fields are packed.
    Node** nodeArray = nullptr;
    std::unique_ptr<Eigen::MatrixXd> cachedStiffness;
    EleType type;
    std::uint8_t referenceDimension;
    std::uint8_t coordinateDimension;
    std::uint8_t nodeCount = 0;
};

// An element type of N nodes keeps their pointers in the element, no heap block each.
// It takes fewer, as a mesh check must be able to see a short element, never more.
template <std::size_t N>
class ElementWithNodes : public Element {
protected:
    ElementWithNodes(unsigned coordinateDimension, std::span<Node* const> nodes, EleType type,
                     unsigned referenceDimension)
        : Element(coordinateDimension, type, referenceDimension)
    {
        if (nodes.size() > N)
            throw std::invalid_argument("element of type " + std::to_string(static_cast<int>(type)) +
                                        " takes at most " + std::to_string(N) + " nodes, got " +
                                        std::to_string(nodes.size()));
        std::copy(nodes.begin(), nodes.end(), storage.begin());
        attachNodes(storage.data(), nodes.size());
    }

private:
    std::array<Node*, N> storage{};
};

// Inverse and determinant of a 2x2 Jacobian; closed form unless nearly singular.
void invertJacobian2x2(const Eigen::Matrix2d& jacobian, Eigen::Matrix2d& inverse, double& determinant);

} // namespace fem
