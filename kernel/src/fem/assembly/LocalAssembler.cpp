/*
 * Gives an element assembler the geometry that its integrals share, and from it integrates the
 * stiffness and mass matrices of a diffusion operator. Binding an element selects the shape table
 * for its type, sizes the local system and refreshes shape values, determinants and, where needed,
 * mapped gradients at the Gauss points. The stiffness integral then reads the gradients and
 * determinants, the mass integral the shape values and determinants. Both therefore belong after a
 * bind and describe the element bound last.
 */
#include "fem/assembly/LocalAssembler.h"

#include <algorithm>

#include <Eigen/LU>

#include "core/Config.h"
#include "fem/Element.h"
#include "fem/Node.h"
#include "fem/Vocabulary.h"
#include "input/TimeIntegrationParameters.h"

namespace fem {

// With dt = 0.1 and theta = 0.75 the potential gets weights 0.075 and 0.025; theta = 1 leaves the
// previous level with weight 0.
TimeWeights timeWeightsOf(const input::TimeIntegrationParameters& timeIntegration, SolutionQuantity quantity)
{
    if (quantity != SolutionQuantity::Potential || timeIntegration.mode == input::TimeIntegrationMode::Direct)
        return {1.0, 0.0};
    const double dt = timeIntegration.oneStepTheta.dt.getValueSI();
    const double theta = timeIntegration.oneStepTheta.theta;
    return {dt * theta, dt * (1.0 - theta)};
}

LocalAssembler::LocalAssembler(Element* element, std::shared_ptr<SolutionMap> solutionMap,
                               std::shared_ptr<ConditionMap> conditionMap, const core::Config* config)
    : element(nullptr), solutionMap(std::move(solutionMap)), conditionMap(std::move(conditionMap)), config(config)
{
    // During construction needsGradients resolves to this class's version, which returns true, so
    // a new assembler starts with mapped gradients even if a derived class declines them on later
    // binds.
    LocalAssembler::bind(element);
}

LocalAssembler::~LocalAssembler() = default;

void LocalAssembler::bind(Element* e)
{
    element = e;
    // The table and both counts come first: the sizes and loops of all the steps below depend on
    // them.
    table = &ShapeTable::get(e->getType(), localAssemblyDegree);
    n = static_cast<int>(e->getNumberOfNodes());
    nG = table->pointCount;
    systemMatrix.setZero(n, n);
    rhs.setZero(n);
    computeShapeValues();
    if (e->getDimension() == 2)
        computeJacobianDeterminants2D(needsGradients());
    else
        computeJacobianDeterminants();
}

bool LocalAssembler::constantReferenceGradients()
{
    // The comparison of all points runs only when the table changes, so rebinding to elements of
    // one type costs a pointer check.
    if (checkedTable != table) {
        checkedTable = table;
        constantGradients = std::all_of(table->gradients.begin(), table->gradients.end(),
                                        [&](const ShapeGradients& g) { return g == table->gradients.front(); });
    }
    return constantGradients;
}

void LocalAssembler::computeShapeValues()
{
    if (valuesTable == table && shapeValues.rows() == nG && shapeValues.cols() == n)
        return;
    valuesTable = table;
    shapeValues.resize(nG, n);
    for (int g = 0; g < nG; ++g)
        shapeValues.row(g) = table->values[static_cast<std::size_t>(g)].transpose();
}

void LocalAssembler::computeJacobianDeterminants2D(bool withGradients)
{
    ElementCoordinates x(2, n);
    const auto& nodes = static_cast<const Element*>(element)->getNodes();
    for (int i = 0; i < n; ++i) {
        x(0, i) = nodes[static_cast<std::size_t>(i)]->getX();
        x(1, i) = nodes[static_cast<std::size_t>(i)]->getY();
    }
    jacobianDeterminants.resize(nG);
    for (int g = 0; g < nG; ++g) {
        const auto& reference = table->gradients[static_cast<std::size_t>(g)];
        // A determinant-only bind of an element with constant reference gradients evaluates one
        // Jacobian, at point 0, and copies its determinant. On this path gradients keeps the
        // values of an earlier bind and must not be read.
        if (!withGradients && g > 0 && constantReferenceGradients()) {
            jacobianDeterminants(g) = jacobianDeterminants(0);
            continue;
        }
        const Eigen::Matrix2d jacobian = computeJacobian(x, reference);
        if (!withGradients) {
            jacobianDeterminants(g) = jacobian(0, 0) * jacobian(1, 1) - jacobian(0, 1) * jacobian(1, 0);
            continue;
        }
        gradients[static_cast<std::size_t>(g)].resize(2, n);
        jacobianDeterminants(g) = mapGradients(jacobian, reference, gradients[static_cast<std::size_t>(g)]);
    }
}

// Elements whose coordinates are not planar pairs: the element's own Jacobian, inverted by LU.
void LocalAssembler::computeJacobianDeterminants()
{
    jacobianDeterminants.resize(nG);
    Eigen::MatrixXd jacobian;
    for (int g = 0; g < nG; ++g) {
        const LocalPoint& point = table->points[static_cast<std::size_t>(g)];
        element->computeJacobian(jacobian, point);
        auto& mapped = gradients[static_cast<std::size_t>(g)];
        mapped.setZero(2, n);
        // An empty Jacobian means there is nothing to map: the determinant becomes 1, so the Gauss
        // weights count unscaled, and the gradients stay zero.
        if (jacobian.size() == 0) {
            jacobianDeterminants(g) = 1.0;
            continue;
        }
        // The inverse needs a square, non-singular Jacobian; partial pivoting does not detect a
        // singular one.
        const Eigen::PartialPivLU<Eigen::MatrixXd> lu(jacobian);
        jacobianDeterminants(g) = lu.determinant();
        const Eigen::MatrixXd inverse = lu.inverse();
        const auto d = jacobian.rows();
        const auto& reference = table->gradients[static_cast<std::size_t>(g)];
        for (int i = 0; i < n; ++i)
            for (Eigen::Index c = 0; c < d && c < 2; ++c) {
                // Chain rule: the derivative along axis c sums the reference derivatives times
                // inverse(k, c). For a 1x1 Jacobian of 0.5 the inverse is 2, so a reference
                // gradient of -0.5 maps to -1, and row 1 keeps its zeros.
                double sum = 0.0;
                for (Eigen::Index k = 0; k < d && k < 2; ++k)
                    sum += reference(k, i) * inverse(k, c);
                mapped(c, i) = sum;
            }
    }
}

void LocalAssembler::addShapeProducts(const GaussVector& factor, LocalMatrix& out) const
{
    // Earlier contents of out are overwritten, not added to. For n = 3 the loops compute 6 sums
    // and mirror them, which makes the result exactly symmetric.
    out.resize(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) {
            double sum = 0.0;
            for (int g = 0; g < nG; ++g)
                sum += factor(g) * (shapeValues(g, i) * shapeValues(g, j));
            out(i, j) = sum;
            out(j, i) = sum;
        }
}

std::ostream& LocalAssembler::printSystemMatrix(std::ostream& out) const
{
    return out << " Local system matrix " << '\n' << systemMatrix << '\n' << '\n';
}

std::ostream& LocalAssembler::printRhs(std::ostream& out) const
{
    return out << " Local right hand side vector " << '\n' << rhs << '\n' << '\n';
}

CrdLocalAssembler::CrdLocalAssembler(Element* element, std::shared_ptr<SolutionMap> solutionMap,
                                     std::shared_ptr<ConditionMap> conditionMap, const core::Config* config)
    : LocalAssembler(element, std::move(solutionMap), std::move(conditionMap), config)
{
    // The base constructor has already bound the element, so n is known. A later base bind leaves
    // both matrices alone; they hold the previous element's values until computed again.
    stiffnessMatrix.setZero(n, n);
    massMatrix.setZero(n, n);
}

std::ostream& CrdLocalAssembler::printStiffnessMatrix(std::ostream& out) const
{
    return out << " Local stiffness matrix " << '\n' << stiffnessMatrix << '\n' << '\n';
}

std::ostream& CrdLocalAssembler::printMassMatrix(std::ostream& out) const
{
    return out << " Local mass matrix " << '\n' << massMatrix << '\n' << '\n';
}

void CrdLocalAssembler::computeStiffnessMatrix(PdeType, SolutionQuantity)
{
    // A cached matrix is used whatever the config says, and is matched by size only, not by node
    // coordinates.
    if (const Eigen::MatrixXd* cached = element->getCachedStiffnessMatrix();
        cached && cached->rows() == n && cached->cols() == n) {
        stiffnessMatrix = *cached;
        return;
    }
    stiffnessMatrix.setZero(n, n);
    for (int g = 0; g < nG; ++g) {
        const auto& grad = gradients[static_cast<std::size_t>(g)];
        // The gradients are 2 x n, so each point adds an n x n matrix. The determinant keeps its
        // sign, so a clockwise element yields a negated stiffness.
        stiffnessMatrix.noalias() += (weight(g) * jacobianDeterminants(g)) * (grad.transpose() * grad);
    }
    // Without a config nothing is stored. The element receives its own copy, which outlives this
    // assembler's next bind.
    if (config && config->precalculateStiffnessMatrices)
        element->setCachedStiffnessMatrix(std::make_unique<Eigen::MatrixXd>(stiffnessMatrix));
}

void CrdLocalAssembler::computeMassMatrix(PdeType, SolutionQuantity)
{
    // Needs no gradients, so it also works after a determinant-only bind.
    GaussVector factor(nG);
    for (int g = 0; g < nG; ++g)
        factor(g) = weight(g) * jacobianDeterminants(g);
    addShapeProducts(factor, massMatrix);
}

} // namespace fem
