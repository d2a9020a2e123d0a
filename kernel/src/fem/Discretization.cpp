/*
 * Holds the meshes, solutions, conditions and layout of one discretisation and runs the steps that
 * need several of them together. Meshes are added first; setupSolverBlocks then checks that each
 * field's mesh exists, has Dof number the nodes, rebuilds the flat arrays of the meshes and pairs
 * the two electrode sheets. checkMeshes tests the geometry of quadrilaterals independently of that
 * numbering. getBlockSolutions later cuts the solution vector into one array per field, using the
 * block ranges that Dof computed.
 */
#include "fem/Discretization.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "fem/ConditionMap.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/Mesh.h"

namespace fem {

namespace {

const char* const frameLine = "::===========================================================================::";
const char* const separatorLine = "::---------------------------------------------------------------------------::";

std::array<double, 3> pointOf(const Node& node) { return {node.getX(), node.getY(), node.getZ()}; }

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The quadrilateral checks on the four corners; an empty text when they pass.
const char* checkQuadrilateral(const std::array<std::array<double, 3>, 4>& p)
{
    // The bounds are the cosines of 10 and 170 degrees, about 0.985 and -0.985. Cosine falls as
    // the angle grows, so a value above cosMin means a corner sharper than 10 degrees and one
    // below cosMax a corner flatter than 170. Comparing cosines avoids an acos per corner.
    const double cosMin = std::cos(0.17453292519943295);
    const double cosMax = std::cos(2.9670597283903604);
    for (int k = 0; k < 4; ++k) {
        const auto u = normalizedDirection(p[k], p[(k + 1) % 4]);
        const auto v = normalizedDirection(p[k], p[(k + 3) % 4]);
        const double c = dot(u, v);
        if (c > cosMin || c < cosMax)
            return "Mesh is corrupted: Angle of quad element is too big/small";
    }
    for (int k = 0; k < 4; ++k) {
        const auto u = normalizedDirection(p[k], p[(k + 1) % 4]);
        const auto v = normalizedDirection(p[k], p[(k + 3) % 4]);
        // Corners must run counter-clockwise seen from positive z. For (0,0), (1,0), (1,1), (0,1)
        // the first corner has u = (1,0) and v = (0,1), so the z component of v x u is 0*0 - 1*1 =
        // -1 and passes; the reversed order gives +1 and fails. Swapping the arguments would flip
        // the accepted orientation.
        if (crossProduct(v, u)[2] > 0.0)
            return "Mesh is corrupted: Wrong orientation of quadrilateral";
    }
    return "";
}

} // namespace

std::array<double, 3> normalizedDirection(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const std::array<double, 3> d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double squared = dot(d, d);
    // Written as a negated comparison so that a NaN length also takes this branch, and no division
    // by zero can follow.
    if (!(squared > 0.0))
        return d;
    const double length = std::sqrt(squared);
    return {d[0] / length, d[1] / length, d[2] / length};
}

std::array<double, 3> crossProduct(const std::array<double, 3>& v, const std::array<double, 3>& u)
{
    return {v[1] * u[2] - v[2] * u[1], v[2] * u[0] - v[0] * u[2], v[0] * u[1] - v[1] * u[0]};
}

Discretization::Discretization()
    : meshes(std::make_shared<MeshMap>()), solutionMap(std::make_shared<SolutionMap>()),
      conditionMap(std::make_shared<ConditionMap>()), layout(std::make_shared<DiscretizationLayout>())
{
}

Discretization::~Discretization()
{
    // Releases this object's shares in the reverse order of creation, meshes last. An object whose
    // pointer a caller still holds lives on.
    layout.reset();
    conditionMap.reset();
    solutionMap.reset();
    meshes.reset();
}

// The mesh is dereferenced for its key, so it must not be null.
void Discretization::addMesh(const std::shared_ptr<Mesh>& mesh) { meshes->emplace(mesh->getMeshIdentifier(), mesh); }

std::shared_ptr<Mesh> Discretization::getMesh(MeshIdentifier id) const
{
    const auto it = meshes->find(id);
    if (it == meshes->end())
        throw std::logic_error("invalid mesh identifier, no mesh found for provided key");
    return it->second;
}

std::shared_ptr<const Mesh> Discretization::getMeshConst(MeshIdentifier id) const { return getMesh(id); }

// Returns a reference to the stored pointer, so assigning to the result replaces the solution kept
// for that time step.
std::shared_ptr<Dof>& Discretization::getSolution(TimeStepIdentifier key)
{
    auto& solutions = solutionMap->getSolutions();
    const auto it = solutions.find(key);
    if (it == solutions.end())
        throw std::logic_error("invalid time step identifier, no associated solution found");
    return it->second;
}

void Discretization::setupSolverBlocks(const SolverBlockStructurePtr& structure)
{
    if (!structure || structure->empty())
        throw std::logic_error("empty solver block structure (mesh initialization)");
    // getMesh is called just for its exception: a field without a mesh is reported as a
    // logic_error before numbering starts. The first field of a group is the one looked at, as in
    // Dof::buildBlocks, and empty groups are skipped there too.
    for (const auto& block : *structure)
        for (const BlockDataGroup& group : *block)
            if (!group.empty())
                getMesh(group.front().meshIdentifier);
    Dof::numberNodes(structure, *meshes);
    for (const auto& [id, mesh] : *meshes)
        mesh->buildFlatArrays();
    // Pairing needs both sheets; a model with one electrode is valid and simply skips it.
    const auto top = meshes->find(MeshIdentifier::TopElectrode);
    const auto bottom = meshes->find(MeshIdentifier::BottomElectrode);
    if (top != meshes->end() && bottom != meshes->end())
        conditionMap->pairSheets(*top->second, *bottom->second);
}

void Discretization::printInfo() const
{
    for (const std::string& warning : conditionMap->getWarnings())
        std::cout << "warning: " << warning << '\n';
    std::cout << '\n' << frameLine << '\n';
    std::cout << ":: Discretization information                                                ::" << '\n';
    for (const auto& [id, mesh] : *meshes) {
        std::cout << separatorLine << '\n';
        std::cout << ":: Mesh: " << mesh->getName() << '\n';
        std::cout << separatorLine << '\n';
        mesh->printStatistics(std::cout);
    }
    std::cout << frameLine << '\n' << '\n';
    std::cout.flush();
}

// Stops at the first bad element and prints the reason to standard output; elements of other types
// are passed over.
bool Discretization::checkMeshes() const
{
    for (const auto& [id, mesh] : *meshes) {
        for (const auto& element : mesh->getElements()) {
            const EleType type = element->getType();
            if (type != EleType::QUAD4 && type != EleType::QUAD8)
                continue;
            const auto& nodes = static_cast<const Element&>(*element).getNodes();
            // A QUAD8 is checked on its four corners, which come first.
            const std::size_t expected = type == EleType::QUAD4 ? 4 : 8;
            // Must come before the corners are read, since nodes[0] to nodes[3] are accessed
            // without a bounds check.
            if (nodes.size() != expected) {
                std::cout << "Mesh is corrupted: Quad element has " << nodes.size() << " nodes" << std::endl;
                return false;
            }
            const std::array<std::array<double, 3>, 4> corners{pointOf(*nodes[0]), pointOf(*nodes[1]),
                                                               pointOf(*nodes[2]), pointOf(*nodes[3])};
            const std::string failure = checkQuadrilateral(corners);
            if (!failure.empty()) {
                std::cout << failure << std::endl;
                return false;
            }
        }
    }
    return true;
}

// Fills one array per field, in structure order, and returns the number of solver blocks, not of
// arrays: two solver blocks with one and two fields give three arrays and the result 2. The
// structure must not be null and has to match the numbering of the solution that is read, because
// the look-up throws for a field it does not hold.
unsigned Discretization::getBlockSolutions(std::vector<std::vector<double>>& out,
                                           const SolverBlockStructurePtr& structure) const
{
    std::size_t count = 0;
    for (const auto& block : *structure)
        for (const BlockDataGroup& group : *block)
            count += group.size();
    if (out.size() != count)
        out.resize(count);
    const Dof& current = *solutionMap->getSecondSolution();
    const Eigen::VectorXd& values = *current.getSolutionVector();
    std::size_t i = 0;
    for (std::size_t s = 0; s < structure->size(); ++s) {
        for (const BlockDataGroup& group : *(*structure)[s]) {
            for (const BlockData& field : group) {
                const auto& b = current.findSolutionQuantityBlock(static_cast<unsigned>(s), field.meshIdentifier,
                                                                  field.pdeType, field.solutionQuantity);
                // assign copies the half-open range from start to end, so the caller's arrays stay
                // valid when the solution changes later.
                out[i++].assign(values.data() + b.start, values.data() + b.end);
            }
        }
    }
    return static_cast<unsigned>(structure->size());
}

} // namespace fem
