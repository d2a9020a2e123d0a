#pragma once

#include <array>
#include <memory>
#include <ostream>

#include <Eigen/Core>

#include "fem/BlockData.h"
#include "fem/ShapeTable.h"
#include "fem/Vocabulary.h"

namespace core {
class Config;
} // namespace core

namespace input {
class TimeIntegrationParameters;
} // namespace input

namespace fem {

class ConditionMap;
class Element;
class SolutionMap;

// Element-sized dense types with their storage inside the object: no heap per element.
using LocalMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, maxElementNodes, maxElementNodes>;
using LocalVector = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, maxElementNodes, 1>;
using GaussVector = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, maxGaussPoints, 1>;
using GaussShapeMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, maxGaussPoints, maxElementNodes>;

// Gauss rule degree of every element integral.
inline constexpr int localAssemblyDegree = 4;

// Weights of the current and the previous time level in one equation (theta scheme).
// The potential equation outside direct mode carries dt*theta and dt*(1 - theta); in direct
// mode, and for the temperature (a balance at the new time level), 1 and 0.
struct TimeWeights {
    double current = 1.0;
    double previous = 0.0;
};
TimeWeights timeWeightsOf(const input::TimeIntegrationParameters& timeIntegration, SolutionQuantity quantity);

// Which terms an element evaluation yields: all of them, or apart those that do not depend on the
// iterate (the linear operator of the current and of the previous time level, assembled once per
// discretisation) and those that do (evaluated at every Newton step).
enum class ElementTerms { All, FixedCurrent, FixedPrevious, State };

// The contribution of one element to the system of one solver block. An assembler can be
// rebound to another element of the same kind, so that one object per thread serves a whole
// assembly pass.
class LocalAssembler {
public:
    LocalAssembler(Element* element, std::shared_ptr<SolutionMap> solutionMap,
                   std::shared_ptr<ConditionMap> conditionMap, const core::Config* config);
    LocalAssembler(const LocalAssembler&) = delete;
    LocalAssembler& operator=(const LocalAssembler&) = delete;
    virtual ~LocalAssembler();

    virtual void assembleLocalSystem(PdeType pde, SolutionQuantity quantity) = 0;
    // Derivative of this element's equation by the unknowns (otherMesh, otherQuantity) at the same nodes.
    virtual void assembleCouplingMatrix(LocalMatrix& coupling, PdeType pde, SolutionQuantity quantity,
                                        MeshIdentifier otherMesh, SolutionQuantity otherQuantity) = 0;
    virtual std::ostream& printSystemMatrix(std::ostream& out) const;
    virtual std::ostream& printRhs(std::ostream& out) const;
    virtual void composeSystem() = 0;

    // Moves the assembler to another element: the shape table and determinants are recomputed.
    virtual void bind(Element* element);

    // Whether setTerms may select anything but ElementTerms::All.
    virtual bool splitsTerms() const { return false; }
    void setTerms(ElementTerms t) { terms = t; }

    const LocalMatrix& getSystemMatrix() const { return systemMatrix; }
    const LocalVector& getRhs() const { return rhs; }
    int nodeCount() const { return n; }
    double weight(int g) const { return table->weights[static_cast<std::size_t>(g)]; }
    // det J at every Gauss point of the bound element.
    const GaussVector& determinants() const { return jacobianDeterminants; }
    const ShapeTable& shapeTable() const { return *table; }

protected:
    // out = sum over Gauss points g of factor(g) * N(g)^T N(g); the mass-type matrices of the
    // element, in one pass over the symmetric half instead of an outer product per point.
    void addShapeProducts(const GaussVector& factor, LocalMatrix& out) const;

    Element* element;
    std::shared_ptr<SolutionMap> solutionMap;
    std::shared_ptr<ConditionMap> conditionMap;
    const core::Config* config;
    LocalMatrix systemMatrix;
    LocalVector rhs;
    GaussShapeMatrix shapeValues;
    GaussVector jacobianDeterminants; // signed: a clockwise element integrates negatively
    const ShapeTable* table = nullptr;
    std::array<ShapeGradients, maxGaussPoints> gradients;
    int n = 0;
    int nG = 0;
    ElementTerms terms = ElementTerms::All;

    // Whether the evaluation selected by `terms` uses the mapped gradients (bind may skip them).
    virtual bool needsGradients() const { return true; }

private:
    // Whether every Gauss point of the bound table has the same reference gradients (an affine
    // element): then one Jacobian serves them all. Decided once per table.
    bool constantReferenceGradients();
    const ShapeTable* checkedTable = nullptr;
    bool constantGradients = false;
    // The table whose values fill shapeValues: the same table leaves them as they are.
    const ShapeTable* valuesTable = nullptr;

    void computeShapeValues();
    void computeJacobianDeterminants2D(bool withGradients);
    void computeJacobianDeterminants();
};

// Adds the stiffness and mass matrices of the scalar diffusion operator.
class CrdLocalAssembler : public LocalAssembler {
public:
    CrdLocalAssembler(Element* element, std::shared_ptr<SolutionMap> solutionMap,
                      std::shared_ptr<ConditionMap> conditionMap, const core::Config* config);

    virtual std::ostream& printStiffnessMatrix(std::ostream& out) const;
    virtual std::ostream& printMassMatrix(std::ostream& out) const;
    // Purely geometric; with "precalculateStiffnessMatrices" it is integrated once per element.
    virtual void computeStiffnessMatrix(PdeType pde, SolutionQuantity quantity);
    virtual void computeMassMatrix(PdeType pde, SolutionQuantity quantity);

    const LocalMatrix& getStiffnessMatrix() const { return stiffnessMatrix; }
    const LocalMatrix& getMassMatrix() const { return massMatrix; }

protected:
    LocalMatrix stiffnessMatrix;
    LocalMatrix massMatrix;
};

} // namespace fem
