/*
 * Writes the start values of a step straight into the global solution vectors 1 and 2.
 * initializeSolution walks the block structure and, for each quantity, either applies the
 * configured mode (first mesh) or interpolates the previous mesh's solution onto the new nodes.
 * Dirichlet values of time step 0 go in last, so they replace whatever was filled in before, and
 * they go into solution 1 only. The index ranges come from the discretisation's numbering, which
 * must therefore be complete before anything here is called.
 */
#include "solve/InitialValues.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/Mesh.h"
#include "fem/MeshRefinementDefinition.h"
#include "fem/Node.h"
#include "fem/Vocabulary.h"
#include "fem/physics/DirichletCondition.h"
#include "input/SimulationParameters.h"
#include "meshing/resample/MeshResampleHelper.h"
#include "units/LengthUnit.h"

namespace solve {

using namespace fem;

namespace {

constexpr double rangeEpsilon = 2.220446049250313e-14;

// A view into a solution vector that owns nothing; it is valid only as long as that vector is not
// resized.
struct Segment {
    double* data;
    std::size_t size;
};

// Finds the contiguous range of one quantity within the global vector. The end is exclusive: start
// 10 and end 14 give a segment of 4 values.
Segment segmentOf(Dof& dof, unsigned blockIndex, const BlockData& d)
{
    const auto& b = dof.findSolutionQuantityBlock(blockIndex, d.meshIdentifier, d.pdeType, d.solutionQuantity);
    return {dof.getSolutionVector()->data() + b.start, static_cast<std::size_t>(b.end - b.start)};
}

// Ambient temperature of the last subdomain with a thermal law; 0 for potentials.
double startValue(const BlockData& d, const input::SimulationParameters& parameters)
{
    if (d.solutionQuantity != SolutionQuantity::Temperature)
        return 0.0;
    double t0 = 0.0;
    // A later subdomain overwrites an earlier one, so with ambient temperatures of 293 and 300 the
    // result is 300. If no subdomain has a thermal law, the result stays 0.
    for (const auto& s : parameters.couplingElectric.subdomainCouplingParameters)
        if (static_cast<int>(s.thermalCouplingLaw) != 0)
            t0 = s.jouleHeatingParameters.ambientTemperature.getValueSI();
    return t0;
}

// Draws uniformly from [−1, 1], both ends included. The numbers come from the process-wide rand()
// sequence, so successive calls fill different values and the result depends on the draws made
// before.
void fillRandom(Segment s)
{
    for (std::size_t i = 0; i < s.size; ++i)
        s.data[i] = -1.0 + 2.0 * static_cast<double>(std::rand()) / RAND_MAX;
}

void fill(Segment s, double v) { std::fill(s.data, s.data + s.size, v); }

// Mesh, equation type and quantity must all match. The order of the condition list is kept.
std::vector<std::shared_ptr<DirichletCondition>> dirichletOf(const ConditionMap& conditions, const BlockData& d)
{
    std::vector<std::shared_ptr<DirichletCondition>> out;
    for (const auto& c : const_cast<ConditionMap&>(conditions).getDirichletConditionList())
        if (c->getMeshIdentifier() == static_cast<int>(d.meshIdentifier) &&
            c->getPdeType() == static_cast<int>(d.pdeType) &&
            c->getSolutionQuantity() == static_cast<int>(d.solutionQuantity))
            out.push_back(c);
    return out;
}

} // namespace

void initializeBlockFromConfig(unsigned blockIndex, const BlockData& data, Discretization& discretization,
                               const core::Config& config, const input::SimulationParameters& parameters)
{
    const Segment s1 = segmentOf(*discretization.getSolution(1), blockIndex, data);
    const Segment s2 = segmentOf(*discretization.getSolution(2), blockIndex, data);
    const double t0 = startValue(data, parameters);
    switch (static_cast<int>(config.dofInitialization)) {
    case 0:
        fill(s1, t0);
        fill(s2, t0);
        break;
    case 1:
        fillRandom(s1);
        fillRandom(s2);
        // Centres the draw on the ambient temperature, giving values in [t0 − 1, t0 + 1].
        if (t0 != 0.0)
            for (Segment s : {s1, s2})
                for (std::size_t i = 0; i < s.size; ++i)
                    s.data[i] += t0;
        break;
    case 2: {
        // The range starts one unit either side of t0 and is only ever widened by Dirichlet
        // values. With t0 = 0 and conditions of 0 and 5 it becomes [−1, 5].
        double lo = t0 - 1.0;
        double hi = t0 + 1.0;
        for (const auto& c : dirichletOf(*discretization.getConditionMap(), data)) {
            const double v = c->getValueSI();
            hi = std::max(v, hi);
            lo = std::min(v, lo);
        }
        // The draw in [−1, 1] itself is mapped onto [lo, hi].
        fillRandom(s1);
        fillRandom(s2);
        if (hi - lo > rangeEpsilon) {
            // w is half the width and w + lo the midpoint. For [−1, 5], w is 3 and the midpoint 2,
            // so a draw of −1 maps to −1 and a draw of 1 maps to 5.
            const double w = (hi - lo) * 0.5;
            for (Segment s : {s1, s2})
                for (std::size_t i = 0; i < s.size; ++i)
                    s.data[i] = s.data[i] * w + (w + lo);
        }
        break;
    }
    case 3: {
        int count = 0;
        double previous = 0.0;
        for (const auto& c : dirichletOf(*discretization.getConditionMap(), data)) {
            const double v = c->getValueSI();
            // Counts runs of equal values, not conditions: 2, 2 counts as one, 0, 5 as two. The
            // test for count == 0 is needed because a first value of 0 equals the initial previous
            // and would otherwise not be counted.
            if (count == 0 || v != previous)
                ++count;
            previous = v;
        }
        // A single common Dirichlet value becomes the uniform start value. With none, or with
        // differing ones, t0 is used.
        const double v = count == 1 ? previous : t0;
        fill(s1, v);
        fill(s2, v);
        break;
    }
    // Any other mode leaves both solutions as they are.
    default: break;
    }
}

void applyInitialDirichlet(unsigned blockIndex, const BlockData& data, const DirichletCondition& condition,
                           Discretization& discretization)
{
    const double v = condition.getValueAtStep(0);
    Dof& first = *discretization.getSolution(1);
    const auto& b =
        first.findSolutionQuantityBlock(blockIndex, data.meshIdentifier, data.pdeType, data.solutionQuantity);
    Eigen::VectorXd& values = *first.getSolutionVector();
    // A node's index i is shifted from the block's local numbering to the global vector: with
    // start 100 and localOffset 20, index 23 lands at 103.
    for (const Node* node : condition.getEntities())
        for (const auto i : node->getDofIndices(data.pdeType, data.solutionQuantity))
            values[static_cast<Eigen::Index>(b.start + i - b.localOffset)] = v;
}

std::unique_ptr<meshing::MeshResampleHelper>
createRefinementResampler(const input::SimulationParameters& parameters,
                          const meshing::MeshRefinementDefinition& refinement)
{
    // The factor is the SI value of one mesh length unit, so the search tree holds its points in
    // SI lengths. With micrometres, a coordinate of 3 becomes 3e-6.
    units::LengthUnit unit;
    unit.setValue(1.0, parameters.topElectrode.mesh.meshLengthUnit);
    const double s = unit.getValueSI();
    std::vector<std::pair<double, double>> points;
    // The factory of this step has already put the new mesh's nodes into nodeCoordinates; the
    // previous step's solution lives on the nodes before them.
    points.reserve(refinement.previousNodeCoordinates.size());
    for (const auto& [x, y] : refinement.previousNodeCoordinates)
        points.emplace_back(x * s, y * s);
    auto resampler = std::make_unique<meshing::MeshResampleHelper>();
    resampler->buildSearchTree(points);
    return resampler;
}

void initializeBlockFromPrevious(unsigned blockIndex, const BlockData& data, Discretization& discretization,
                                 const meshing::MeshRefinementDefinition& refinement, unsigned k,
                                 const meshing::MeshResampleHelper& resampler)
{
    // at() throws if the previous step left fewer vectors than this structure has quantities.
    const Eigen::VectorXd& previous = refinement.blockSolutions.at(k);
    const std::vector<double> source(previous.data(), previous.data() + previous.size());
    std::vector<double> values;
    resampler.interpolate(source, values, *discretization.getMeshConst(MeshIdentifier::TopElectrode));
    const Segment s2 = segmentOf(*discretization.getSolution(2), blockIndex, data);
    // Checked before either copy, so a mismatch leaves both solutions untouched.
    if (values.size() != s2.size)
        throw std::runtime_error("Size of initial value vector is not equal to the size of the solution vector");
    const Segment s1 = segmentOf(*discretization.getSolution(1), blockIndex, data);
    std::copy(values.begin(), values.end(), s2.data);
    std::copy(values.begin(), values.end(), s1.data);
}

void initializeSolution(const SolverBlockStructurePtr& structure, Discretization& discretization,
                        const core::Config& config, const input::SimulationParameters& parameters,
                        const meshing::MeshRefinementDefinition& refinement)
{
    std::unique_ptr<meshing::MeshResampleHelper> resampler;
    // The search tree is built once and shared by all quantities. At step 0 the pointer stays
    // null, and the branch below does not dereference it then.
    if (refinement.stepIndex != 0)
        resampler = createRefinementResampler(parameters, refinement);
    // Runs on across blocks and groups and advances once per quantity, in step with the order of
    // refinement.blockSolutions. Skipping or reordering entries would give a quantity another
    // one's values.
    unsigned k = 0;
    for (std::size_t b = 0; b < structure->size(); ++b) {
        const auto blockIndex = static_cast<unsigned>(b);
        for (const auto& group : *(*structure)[b])
            for (const BlockData& d : group) {
                if (refinement.stepIndex == 0)
                    initializeBlockFromConfig(blockIndex, d, discretization, config, parameters);
                else
                    initializeBlockFromPrevious(blockIndex, d, discretization, refinement, k, *resampler);
                // The order matters where boundaries share nodes, because later writes win: a
                // vertex value replaces a line value, and a line value replaces a surface value.
                for (const auto type : {BoundaryGeomType::Surface, BoundaryGeomType::Line, BoundaryGeomType::Vertex})
                    for (const auto& c : discretization.getConditionMap()->getDirichletConditions(
                             d.meshIdentifier, d.pdeType, d.solutionQuantity, type))
                        applyInitialDirichlet(blockIndex, d, *c, discretization);
                ++k;
            }
    }
}

} // namespace solve
