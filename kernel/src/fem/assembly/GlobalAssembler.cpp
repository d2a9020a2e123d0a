#include "fem/assembly/GlobalAssembler.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <span>
#include <typeinfo>

#include <omp.h>

#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/physics/DirichletCondition.h"
#include "input/ElectrodeParameters.h"
#include "input/SimulationParameters.h"
#include "la/ConstraintEntries.h"
#include "la/SparsityPattern.h"
#include "platform/Threads.h"

namespace fem {

namespace {

// Below this many elements per thread, waking one more thread costs more than it takes over
// (measured with bench_assembly on the two-sheet cell, see its table).
constexpr std::size_t elementsPerThread = 1024;

} // namespace

struct GlobalAssembler::SharedPattern {
    std::vector<std::size_t> fieldSizes; // per field: elements, boundary elements
    std::unique_ptr<la::SparsityPattern> pattern;
    std::vector<la::ElementColouring> colourings; // per field
    std::vector<std::int64_t> signature;          // the meshes (by serial), fields and numbering it came from
};

namespace {

// The last pattern built in the process: every sweep step builds its own assembler on the same
// mesh, and the pattern and colouring cost about as much as an assembly. Read-only once built,
// so steps running side by side share it.
std::mutex sharedPatternMutex;
std::shared_ptr<const GlobalAssembler::SharedPattern> lastSharedPattern;

// The last fixed part built in the process, with the pattern and the meshes (the signature) it is
// on: the next sweep step on the same meshes and materials has the same operator.
std::shared_ptr<const GlobalAssembler::SharedPattern> lastFixedPattern;
std::vector<std::int64_t> lastFixedSignature;
std::shared_ptr<const void> lastFixedPart;

} // namespace

GlobalAssembler::GlobalAssembler(int blockIndex, const SolverBlock& groups, Discretization& discretization,
                                 const core::Config& config, const TransferLawMap& transferLawMap)
    : boundaryConditionsAssembler(blockIndex, groups, discretization.getSolutionMap(),
                                  discretization.getConditionMap()),
      blockIndex(blockIndex), groups(groups), meshes(discretization.getMeshes()),
      solutionMap(discretization.getSolutionMap()), conditionMap(discretization.getConditionMap()), config(config),
      transferLawMap(transferLawMap)
{
    countDofs();
    buildSparsityPattern();
}

GlobalAssembler::~GlobalAssembler() = default;

void GlobalAssembler::setSystem(Matrix& matrix_, Eigen::VectorXd& rhs_)
{
    matrix = &matrix_;
    rhs = &rhs_;
    boundaryConditionsAssembler.setSystem(matrix_, rhs_);
    if (patternBuilt && !pattern->sameShape(matrix_))
        matrix_ = pattern->createMatrix();
}

void GlobalAssembler::assembleSystem(int timeStep, const input::SimulationParameters& parameters,
                                     LocalAssemblerFactory& factory, Matrix& matrix_, Eigen::VectorXd& rhs_)
{
    setSystem(matrix_, rhs_);
    applyDirichletToSolution(timeStep);
    assemble(parameters, factory);
    boundaryConditionsAssembler.assembleNeumann();
    boundaryConditionsAssembler.assembleRobin();
    applyDirichletToSystem();
}

void GlobalAssembler::countDofs()
{
    numberOfDofs = 0;
    for (const BlockDataGroup& group : groups)
        for (const BlockData& b : group) {
            const Mesh& mesh = *meshes->at(b.meshIdentifier);
            numberOfDofs +=
                static_cast<unsigned>(mesh.getNodes().size()) * mesh.getQuantityDimensions().at(b.solutionQuantity);
        }
}

void GlobalAssembler::buildSparsityPattern()
{
    if (patternBuilt)
        return;
    fields.clear();
    for (const BlockDataGroup& group : groups)
        for (const BlockData& b : group)
            fields.push_back({b, meshes->at(b.meshIdentifier).get(), -1, {}, {}});

    const Dof& dof = *solutionMap->getSecondSolution();
    const auto block = static_cast<unsigned>(blockIndex);
    // Where each field's element blocks start, the shift of its coupling columns, and what the
    // pattern is made of: a later assembler on the same meshes (the next sweep step's, whose meshes
    // are kept) finds the pattern without adding every element again.
    signature.assign(1, numberOfDofs);
    std::vector<std::vector<long>> shifts(fields.size());
    int elementCount = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        const BlockData& b = f.data;
        const auto& own = dof.findSolutionQuantityBlock(block, b.meshIdentifier, b.pdeType, b.solutionQuantity);
        const int elements = static_cast<int>(f.mesh->getElements().size());
        signature.insert(signature.end(),
                         {static_cast<std::int64_t>(f.mesh->getSerial()), static_cast<std::int64_t>(b.meshIdentifier),
                          static_cast<std::int64_t>(b.pdeType), static_cast<std::int64_t>(b.solutionQuantity),
                          static_cast<std::int64_t>(own.start), static_cast<std::int64_t>(own.localOffset), elements,
                          static_cast<std::int64_t>(f.mesh->getBoundaryElements().size())});
        f.ownBase = elementCount;
        elementCount += elements;
        f.couplingBase.assign(fields.size(), -1);
        shifts[i].assign(fields.size(), 0);
        for (std::size_t j = 0; j < fields.size(); ++j) {
            const BlockData& other = fields[j].data;
            if (other.meshIdentifier == b.meshIdentifier && other.solutionQuantity == b.solutionQuantity)
                continue;
            // The unknown at the same position of the other field, as a column of this block.
            shifts[i][j] = static_cast<long>(dof.getOtherSolQDofIndex(
                               block, b.meshIdentifier, b.pdeType, b.solutionQuantity, own.localOffset,
                               other.meshIdentifier, other.pdeType, other.solutionQuantity)) -
                           static_cast<long>(own.start);
            signature.insert(signature.end(), {static_cast<std::int64_t>(j), shifts[i][j]});
            f.couplingBase[j] = elementCount;
            elementCount += elements;
        }
        elementCount += static_cast<int>(f.mesh->getBoundaryElements().size());
    }
    {
        std::lock_guard lock(sharedPatternMutex);
        if (lastSharedPattern && lastSharedPattern->signature == signature)
            shared = lastSharedPattern;
    }

    if (!shared) {
        la::SparsityPatternBuilder builder(static_cast<int>(numberOfDofs));
        std::size_t elementTotal = 0;
        for (const Field& f : fields)
            elementTotal += f.mesh->getElements().size() * fields.size() + f.mesh->getBoundaryElements().size();
        builder.reserve(elementTotal, maxElementNodes);

        std::vector<int> rows, columns;
        auto unknownsOf = [&](const Element& e, const BlockData& b, std::vector<int>& out) {
            out.clear();
            for (const Node* node : e.getNodes())
                for (const std::int32_t k : node->getDofIndices(b.pdeType, b.solutionQuantity))
                    out.push_back(k);
        };
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            const BlockData& b = f.data;
            const auto& elements = f.mesh->getElements();
            for (const auto& e : elements) {
                unknownsOf(*e, b, rows);
                builder.addElement(std::span<const int>(rows));
            }
            for (std::size_t j = 0; j < fields.size(); ++j) {
                if (f.couplingBase[j] < 0)
                    continue;
                const long shift = shifts[i][j];
                for (const auto& e : elements) {
                    unknownsOf(*e, b, rows);
                    columns.resize(rows.size());
                    std::transform(rows.begin(), rows.end(), columns.begin(),
                                   [shift](int r) { return static_cast<int>(r + shift); });
                    builder.addElement(std::span<const int>(rows), std::span<const int>(columns));
                }
            }
            // Robin terms live on the boundary lines.
            for (const auto& e : f.mesh->getBoundaryElements()) {
                unknownsOf(*e, b, rows);
                builder.addElement(std::span<const int>(rows));
            }
        }
        // Every unknown keeps a diagonal, also one that no element touches.
        for (int k = 0; k < static_cast<int>(numberOfDofs); ++k)
            builder.addEntry(k, k);
        std::vector<std::size_t> sizes;
        for (const Field& f : fields) {
            sizes.push_back(f.mesh->getElements().size());
            sizes.push_back(f.mesh->getBoundaryElements().size());
        }
        {
            // The same connectivity on other meshes (a mesh made again) shares it too.
            std::lock_guard lock(sharedPatternMutex);
            if (lastSharedPattern && lastSharedPattern->fieldSizes == sizes &&
                lastSharedPattern->pattern->builtFrom(builder))
                shared = lastSharedPattern;
        }
        if (!shared) {
            auto made = std::make_shared<SharedPattern>();
            made->pattern = std::make_unique<la::SparsityPattern>(builder);
            made->colourings = colour(*made->pattern);
            made->fieldSizes = std::move(sizes);
            made->signature = signature;
            std::lock_guard lock(sharedPatternMutex);
            lastSharedPattern = made;
            shared = std::move(made);
        }
    }
    pattern = shared->pattern.get();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].colouring = &shared->colourings[i];
    if (matrix)
        *matrix = pattern->createMatrix();
    boundaryConditionsAssembler.setPattern(pattern);
    constraints.reset();
    fixed.reset();
    patternBuilt = true;
}

std::vector<la::ElementColouring> GlobalAssembler::colour(const la::SparsityPattern& built) const
{
    std::vector<la::ElementColouring> colourings;
    // One task per element: its own block and its coupling blocks, added by one thread.
    for (const Field& f : fields) {
        const int count = static_cast<int>(f.mesh->getElements().size());
        std::vector<std::int64_t> taskStart{0};
        std::vector<int> taskBlocks;
        taskStart.reserve(static_cast<std::size_t>(count) + 1);
        for (int e = 0; e < count; ++e) {
            taskBlocks.push_back(f.ownBase + e);
            for (const int base : f.couplingBase)
                if (base >= 0)
                    taskBlocks.push_back(base + e);
            taskStart.push_back(static_cast<std::int64_t>(taskBlocks.size()));
        }
        // Runs of up to a few hundred elements keep neighbours on one thread and still leave
        // about a thousand of them to balance a loaded machine; the length depends on the mesh
        // alone, so the sums do not depend on the threads.
        const int run = std::clamp(count / 1024, 1, 256);
        colourings.emplace_back(built, taskStart, taskBlocks, run);
    }
    return colourings;
}

bool GlobalAssembler::fixedPartKey(const input::SimulationParameters& parameters, const LocalAssemblerFactory& factory,
                                   std::vector<double>& key) const
{
    // Only the electrode assemblers split their terms.
    if (typeid(factory) != typeid(ElLocalAssemblerFactory))
        return false;
    const input::TimeIntegrationParameters& time = parameters.timeIntegration;
    // Outside direct mode the capacitance ties each sheet to the opposite one: its rows can be
    // formed from the fixed operator only when both potentials are unknowns of this block.
    auto has = [&](MeshIdentifier m) {
        return std::any_of(fields.begin(), fields.end(), [m](const Field& f) {
            return f.data.meshIdentifier == m && f.data.pdeType == PdeType::ElectricTransfer &&
                   f.data.solutionQuantity == SolutionQuantity::Potential;
        });
    };
    if (time.mode != input::TimeIntegrationMode::Direct &&
        !(has(MeshIdentifier::TopElectrode) && has(MeshIdentifier::BottomElectrode)))
        return false;
    // Block unknown k sits at the same position plus one shift in every field and both levels.
    const Dof& current = *solutionMap->getSecondSolution();
    const Dof& previous = *solutionMap->getFirstSolution();
    const auto blockIndexU = static_cast<unsigned>(blockIndex);
    long shift = -1;
    for (const Field& f : fields) {
        const BlockData& b = f.data;
        const auto& own =
            current.findSolutionQuantityBlock(blockIndexU, b.meshIdentifier, b.pdeType, b.solutionQuantity);
        const auto& before =
            previous.findSolutionQuantityBlock(blockIndexU, b.meshIdentifier, b.pdeType, b.solutionQuantity);
        const long s = static_cast<long>(own.start) - static_cast<long>(own.localOffset);
        if (shift < 0)
            shift = s;
        if (s != shift || static_cast<long>(before.start) - static_cast<long>(own.localOffset) != shift)
            return false;
    }
    for (const Dof* d : {&current, &previous})
        if (shift < 0 || shift + static_cast<long>(numberOfDofs) > d->getSolutionVector()->size())
            return false;
    auto electrode = [](const input::ElectrodeParameters& e) {
        return std::array<double, 2>{e.electricTransfer.getMaterialParameters(0).rSquare.getValueSI(),
                                     e.thermalTransfer.rThermal.getValueSI()};
    };
    const auto top = electrode(parameters.topElectrode);
    const auto bottom = electrode(parameters.bottomElectrode);
    key = {static_cast<double>(time.mode),
           time.oneStepTheta.dt.getValueSI(),
           time.oneStepTheta.theta,
           static_cast<double>(parameters.couplingElectric.method),
           top[0],
           top[1],
           bottom[0],
           bottom[1],
           static_cast<double>(shift)};
    return true;
}

void GlobalAssembler::elementPass(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory,
                                  ElementTerms terms)
{
    Matrix& a = *matrix;
    Eigen::VectorXd& b = *rhs;
    for (const Field& f : fields) {
        const auto& elements = f.mesh->getElements();
        const la::ElementColouring& colouring = *f.colouring;
        const PdeType p = f.data.pdeType;
        const SolutionQuantity q = f.data.solutionQuantity;
        std::exception_ptr failure;
        std::atomic<bool> failed{false};
        // The runs of one colour share no row, so their plain adds cannot collide; the barrier after
        // each colour, the fixed colour order and the element order within a run fix the order of
        // every sum, whatever the threads.
        const int threads = platform::threadsFor(elements.size(), elementsPerThread);
#pragma omp parallel num_threads(threads)
        {
            std::unique_ptr<LocalAssembler> local;
            LocalMatrix coupling;
            for (int c = 0; c < colouring.colourCount(); ++c) {
                const std::span<const int> runs = colouring.runs(c);
                const long count = static_cast<long>(runs.size());
#pragma omp for schedule(dynamic, 1)
                for (long r = 0; r < count; ++r) {
                    const int run = runs[static_cast<std::size_t>(r)];
                    for (int e = colouring.runBegin(run); e < colouring.runEnd(run); ++e) {
                        if (failed.load(std::memory_order_relaxed))
                            break;
                        try {
                            Element* element = elements[static_cast<std::size_t>(e)].get();
                            if (local) {
                                local->bind(element);
                            } else {
                                local = factory.create(blockIndex, f.data, element, solutionMap, conditionMap,
                                                       parameters, &config, &transferLawMap);
                                local->setTerms(terms);
                            }
                            local->assembleLocalSystem(p, q);
                            pattern->addElementMatrix(a, f.ownBase + e, local->getSystemMatrix());
                            if (terms == ElementTerms::All || terms == ElementTerms::State)
                                pattern->addElementVector(b, f.ownBase + e, local->getRhs());
                            for (std::size_t j = 0; j < fields.size(); ++j) {
                                if (f.couplingBase[j] < 0)
                                    continue;
                                local->assembleCouplingMatrix(coupling, p, q, fields[j].data.meshIdentifier,
                                                              fields[j].data.solutionQuantity);
                                pattern->addElementMatrix(a, f.couplingBase[j] + e, coupling);
                            }
                        } catch (...) {
#pragma omp critical(vanto_assembly_failure)
                            if (!failure)
                                failure = std::current_exception();
                            failed.store(true, std::memory_order_relaxed);
                        }
                    }
                }
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
}

void GlobalAssembler::buildFixedPart(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory,
                                     std::vector<double> key)
{
    fixed.reset();
    {
        // Another pattern's part goes before this one is built.
        std::lock_guard lock(sharedPatternMutex);
        if (lastFixedPattern != shared || lastFixedSignature != signature) {
            lastFixedPattern.reset();
            lastFixedSignature.clear();
            lastFixedPart.reset();
        }
    }
    auto part = std::make_shared<FixedPart>();
    part->solutionShift = static_cast<long>(key.back());
    auto pass = [&](ElementTerms terms, std::vector<double>& into) {
        std::fill(matrix->valuePtr(), matrix->valuePtr() + matrix->nonZeros(), 0.0);
        elementPass(parameters, factory, terms);
        into.assign(matrix->valuePtr(), matrix->valuePtr() + matrix->nonZeros());
    };
    pass(ElementTerms::FixedCurrent, part->current);
    if (parameters.timeIntegration.mode != input::TimeIntegrationMode::Direct) {
        pass(ElementTerms::FixedPrevious, part->previous);
        // A steady state (theta 1, no capacitance) gives the previous level nothing: no values to keep.
        if (std::all_of(part->previous.begin(), part->previous.end(), [](double v) { return v == 0.0; }))
            std::vector<double>().swap(part->previous);
    }
    part->key = std::move(key);
    fixed = std::move(part);
    std::lock_guard lock(sharedPatternMutex);
    lastFixedPattern = shared;
    lastFixedSignature = signature;
    lastFixedPart = fixed;
}

void GlobalAssembler::subtractProduct(const std::vector<double>& values, const double* x)
{
    const Matrix& a = *matrix;
    const int* outer = a.outerIndexPtr();
    const int* inner = a.innerIndexPtr();
    double* y = rhs->data();
    const int n = static_cast<int>(a.cols());
    for (int c = 0; c < n; ++c) {
        const double xc = x[c];
        for (int k = outer[c]; k < outer[c + 1]; ++k)
            y[inner[k]] -= values[static_cast<std::size_t>(k)] * xc;
    }
}

void GlobalAssembler::assemble(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory)
{
    if (!patternBuilt)
        buildSparsityPattern();
    if (!pattern->sameShape(*matrix))
        *matrix = pattern->createMatrix();
    boundaryConditionsAssembler.setTimeIntegration(&parameters.timeIntegration);

    std::vector<double> key;
    if (!fixedPartKey(parameters, factory, key)) {
        fixed.reset();
        std::fill(matrix->valuePtr(), matrix->valuePtr() + matrix->nonZeros(), 0.0);
        rhs->setZero(numberOfDofs);
        elementPass(parameters, factory, ElementTerms::All);
        return;
    }
    if (!fixed || fixed->key != key) {
        fixed.reset();
        {
            std::lock_guard lock(sharedPatternMutex);
            if (lastFixedPattern == shared && lastFixedSignature == signature && lastFixedPart &&
                static_cast<const FixedPart*>(lastFixedPart.get())->key == key)
                fixed = std::static_pointer_cast<const FixedPart>(lastFixedPart);
        }
        if (!fixed)
            buildFixedPart(parameters, factory, std::move(key));
    }
    // The fixed operator, its product with both levels' solutions, then the terms of the iterate.
    std::copy(fixed->current.begin(), fixed->current.end(), matrix->valuePtr());
    rhs->setZero(numberOfDofs);
    subtractProduct(fixed->current,
                    solutionMap->getSecondSolution()->getSolutionVector()->data() + fixed->solutionShift);
    if (!fixed->previous.empty())
        subtractProduct(fixed->previous,
                        solutionMap->getFirstSolution()->getSolutionVector()->data() + fixed->solutionShift);
    elementPass(parameters, factory, ElementTerms::State);
}

template <class F>
void GlobalAssembler::forEachDirichlet(F&& f) const
{
    for (const BlockDataGroup& group : groups)
        for (const BlockData& b : group)
            for (const BoundaryGeomType type :
                 {BoundaryGeomType::Surface, BoundaryGeomType::Line, BoundaryGeomType::Vertex})
                for (const auto& condition :
                     conditionMap->getDirichletConditions(b.meshIdentifier, b.pdeType, b.solutionQuantity, type))
                    f(b, *condition);
}

void GlobalAssembler::applyDirichletToSolution(int timeStep)
{
    forEachDirichlet([&](const BlockData& b, const DirichletCondition& condition) {
        applyDirichletCondition(timeStep, b.meshIdentifier, b.pdeType, b.solutionQuantity, condition);
    });
}

double GlobalAssembler::applyDirichletCondition(int timeStep, MeshIdentifier m, PdeType p, SolutionQuantity q,
                                                const DirichletCondition& condition)
{
    const double v = condition.getValueAtStep(static_cast<unsigned>(timeStep));
    for (const auto& dof : {solutionMap->getSecondSolution(), solutionMap->getFirstSolution()}) {
        const auto& block = dof->findSolutionQuantityBlock(static_cast<unsigned>(blockIndex), m, p, q);
        Eigen::VectorXd& solution = *dof->getSolutionVector();
        for (const Node* node : condition.getEntities())
            for (const std::int32_t k : node->getDofIndices(p, q))
                solution[block.start + k - block.localOffset] = v;
    }
    return v;
}

std::vector<int> GlobalAssembler::constrainedUnknowns(PdeType p, SolutionQuantity q,
                                                      const NodeCondition::Entities& nodes) const
{
    std::vector<int> unknowns;
    for (const Node* node : nodes)
        for (const std::int32_t k : node->getDofIndices(p, q))
            unknowns.push_back(k);
    return unknowns;
}

void GlobalAssembler::applyDirichletToSystem()
{
    // The conditions' node sets are fixed once bound, so their matrix entries are found once.
    if (!constraints) {
        std::vector<int> all;
        forEachDirichlet([&](const BlockData& b, const DirichletCondition& condition) {
            const auto some = constrainedUnknowns(b.pdeType, b.solutionQuantity, condition.getEntities());
            all.insert(all.end(), some.begin(), some.end());
        });
        constraints = std::make_unique<la::ConstraintEntries>(*pattern, all);
    }
    constraints->apply(*matrix, la::ConstraintEntries::Clear::RowsAndColumns);
    constraints->applyToVector(*rhs, 0.0);
    matrix->makeCompressed();
}

} // namespace fem
