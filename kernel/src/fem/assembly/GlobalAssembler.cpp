/*
 * Builds the sparse matrix and right-hand side of one solver block from its fields, each a
 * quantity on a mesh, and writes the prescribed values into the solution. Construction counts the
 * unknowns, then builds or finds a sparsity pattern with an element colouring per field; later
 * passes add through the block numbers given out there. A full assembly sets the Dirichlet values
 * in the solution, adds the element, Neumann and Robin terms, and constrains the system last.
 * Where the terms can be split, the iterate-independent operator is kept and only the state terms
 * are formed again. Pattern, colourings and fixed part are also kept process-wide under one mutex.
 */
#include "fem/assembly/GlobalAssembler.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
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
#include "fem/physics/laws/ThermTransferLaw.h"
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

// How many elements ahead the paired-sheet pass asks for the entries of an element.
constexpr int prefetchDistance = 2;

} // namespace

// What depends on connectivity and numbering alone, and so can serve several assemblers. An
// assembler holds it through a shared pointer and keeps raw pointers to the pattern and the
// colourings inside, so those stay valid after another pattern has replaced this one as the last
// built.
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
// Read and replaced only under the mutex above, which also guards the three lastFixed variables;
// the object pointed to is const, so using it needs no lock.
std::shared_ptr<const GlobalAssembler::SharedPattern> lastSharedPattern;

// The last fixed part built in the process, with the pattern and the meshes (the signature) it is
// on: the next sweep step on the same meshes and materials has the same operator.
std::shared_ptr<const GlobalAssembler::SharedPattern> lastFixedPattern;
// Needed beside the pattern pointer: a mesh made again with the same connectivity shares the
// pattern but has another serial, and an operator integrated on the old mesh must not be taken for
// the new one.
std::vector<std::int64_t> lastFixedSignature;
// Held without its type; buildFixedPart is the one place that stores here, always a FixedPart,
// which is what makes the cast back in assemble valid.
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
    // The count comes first because the pattern takes it as its size and as the first entry of its
    // signature.
    countDofs();
    buildSparsityPattern();
}

// What sheetPairPass needs to do a top element and the bottom element of the same number in one
// step. It exists only after buildSheetPair has found rows, determinants and laws of the two
// sheets to match; a null sheetPair sends the state terms through elementPass instead.
struct GlobalAssembler::SheetPair {
    const ShapeTable* table = nullptr;
    // With a shift of 400, top unknown 17 faces bottom unknown 417. One number serves the whole
    // mesh because buildSheetPair checks it on every row of every element.
    long bottomShift = 0; // bottom unknown minus the top unknown at the same node
    double currentWeight = 1.0;
    // True while each element has the same determinant at all its Gauss points; determinants then
    // holds one value per element and is indexed by element, otherwise by element times points
    // plus point.
    bool constantDeterminant = true;
    std::vector<double> determinants; // per element one, or one per Gauss point
    // The distinct laws in the order first met, not owned: they must outlive the pair.
    std::vector<const ThermTransferLaw*> laws;
    std::vector<std::uint16_t> lawOf; // per element; empty with one law
};

GlobalAssembler::~GlobalAssembler() = default;

// The fixed part is dropped along with the pair because pairing is decided only when assemble
// builds or takes over a fixed part. Were it kept, its key would still match and the new setting
// would have no effect.
void GlobalAssembler::setPairedSheets(bool on)
{
    pairSheets = on;
    fixed.reset();
    sheetPair.reset();
}

// Keeps pointers to the caller's matrix and vector, so both must live as long as this assembler
// uses them. A matrix of another shape is replaced by an empty one of the pattern, since the
// element passes write straight to value positions of the pattern.
void GlobalAssembler::setSystem(la::SparseMatrix& matrix_, Eigen::VectorXd& rhs_)
{
    matrix = &matrix_;
    rhs = &rhs_;
    boundaryConditionsAssembler.setSystem(matrix_, rhs_);
    if (patternBuilt && !pattern->sameShape(matrix_))
        matrix_ = pattern->createMatrix();
}

// The order matters. The prescribed values must be in the solution before the element terms are
// evaluated on it, and the constraints come last because the Neumann and Robin terms may add to
// constrained rows that have to end up cleared.
void GlobalAssembler::assembleSystem(int timeStep, const input::SimulationParameters& parameters,
                                     LocalAssemblerFactory& factory, la::SparseMatrix& matrix_, Eigen::VectorXd& rhs_)
{
    setSystem(matrix_, rhs_);
    applyDirichletToSolution(timeStep);
    assemble(parameters, factory);
    boundaryConditionsAssembler.assembleNeumann();
    boundaryConditionsAssembler.assembleRobin();
    applyDirichletToSystem();
}

// The right-hand side alone, by the same sequence as assembleSystem. The matrix pointer is taken
// away for the duration, so that nothing on the way changes the caller's matrix, and the boundary
// assembler is put back on that matrix at the end.
void GlobalAssembler::assembleResidual(int timeStep, const input::SimulationParameters& parameters,
                                       LocalAssemblerFactory& factory, Eigen::VectorXd& rhs_)
{
    la::SparseMatrix* kept = matrix;
    matrix = nullptr;
    rhs = &rhs_;
    boundaryConditionsAssembler.setResidual(rhs_);
    applyDirichletToSolution(timeStep);
    assembleVector(parameters, factory);
    boundaryConditionsAssembler.assembleNeumann();
    boundaryConditionsAssembler.assembleRobin();
    ensureConstraints();
    constraints->applyToVector(*rhs, 0.0);
    matrix = kept;
    if (matrix)
        boundaryConditionsAssembler.setSystem(*matrix, rhs_);
}

// Sums nodes times components over the fields: 1000 nodes with a scalar quantity on each of two
// meshes give 2000 unknowns.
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

// Numbers the element blocks, looks for a pattern to share, first by signature and then by
// connectivity, and builds one only if both fail. Does nothing once built, and drops what refers
// to an earlier pattern: constraints, fixed part and sheet pair.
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
    // Running number of the next element block. Two coupled fields of 100 elements and 20 boundary
    // elements each get: field 0 own blocks from 0, coupling from 100, boundary from 200; field 1
    // own from 220, coupling from 320, boundary from 420. The builder loops below must add
    // elements in exactly this order, or the numbers point at other blocks.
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
        // -1 marks a field pair without coupling blocks; the passes and the colouring skip
        // negative bases.
        f.couplingBase.assign(fields.size(), -1);
        shifts[i].assign(fields.size(), 0);
        for (std::size_t j = 0; j < fields.size(); ++j) {
            const BlockData& other = fields[j].data;
            // Covers the field itself and also a field that differs only in its pdeType: neither
            // gets coupling blocks.
            if (other.meshIdentifier == b.meshIdentifier && other.solutionQuantity == b.solutionQuantity)
                continue;
            // The unknown at the same position of the other field, as a column of this block.
            shifts[i][j] = static_cast<long>(dof.getOtherSolQDofIndex(
                               block, b.meshIdentifier, b.pdeType, b.solutionQuantity, own.localOffset,
                               other.meshIdentifier, other.pdeType, other.solutionQuantity)) -
                           static_cast<long>(own.start);
            // The shift belongs to the signature because it fixes the coupling columns: the same
            // meshes with another numbering must not match.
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
        // An upper bound on the blocks: each element counts once per field, as if every field were
        // coupled to every other.
        builder.reserve(elementTotal, maxElementNodes);

        std::vector<int> rows, columns;
        // The unknowns of an element, node by node and then component by component. Coupling
        // columns are these rows plus a shift, so row i and column i of a coupling block belong to
        // the same node and component.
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
            // Coupling blocks follow the own blocks of the field, in ascending j, as the numbering
            // above assumed.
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
            // The sizes are compared first as the cheap test, and because equal connectivity is
            // not enough: the colourings are per field, so the elements must also be divided among
            // the fields in the same way.
            if (lastSharedPattern && lastSharedPattern->fieldSizes == sizes &&
                lastSharedPattern->pattern->builtFrom(builder))
                shared = lastSharedPattern;
        }
        // The build runs outside the lock, so it does not hold up other assemblers. Two of them
        // may build the same pattern side by side; each then keeps its own, and the one stored
        // later is what the next assembler finds.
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
    // During construction no system has been set yet; setSystem gives the matrix its shape later.
    if (matrix)
        *matrix = pattern->createMatrix();
    boundaryConditionsAssembler.setPattern(pattern);
    constraints.reset();
    fixed.reset();
    sheetPair.reset();
    patternBuilt = true;
}

// One colouring per field, each over the element numbers of that field. Boundary blocks are in no
// task, so the colourings say nothing about boundary elements.
std::vector<la::ElementColouring> GlobalAssembler::colour(const la::SparsityPattern& built) const
{
    std::vector<la::ElementColouring> colourings;
    // One task per element: its own block and its coupling blocks, added by one thread.
    for (const Field& f : fields) {
        const int count = static_cast<int>(f.mesh->getElements().size());
        // Offsets into taskBlocks, one more than there are elements: with one own and one coupling
        // block per element they run 0, 2, 4 and so on, and element e owns the blocks from
        // taskStart[e] up to taskStart[e + 1].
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
    // The key holds every value compared before a kept operator is used again. The iterate is not
    // among them, since the fixed terms do not depend on it.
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
    // -1 stands for not set yet. A block starting at 500 with local offset 20 gives 480, so block
    // unknown 25 sits at 505 of the solution vector. All fields and both levels must agree on this
    // number, because the product with the fixed operator reads the solution as one contiguous
    // piece.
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
    // The products use raw pointers from the shift onwards, so the whole block must lie inside
    // both vectors. A block without fields leaves the shift at -1 and is refused here too.
    for (const Dof* d : {&current, &previous})
        if (shift < 0 || shift + static_cast<long>(numberOfDofs) > d->getSolutionVector()->size())
            return false;
    auto electrode = [](const input::ElectrodeParameters& e) {
        return std::array<double, 2>{e.electricTransfer.getMaterialParameters(0).rSquare.getValueSI(),
                                     e.thermalTransfer.rThermal.getValueSI()};
    };
    const auto top = electrode(parameters.topElectrode);
    const auto bottom = electrode(parameters.bottomElectrode);
    // Compared exactly, entry by entry. The shift has to stay last: buildFixedPart reads it back
    // with key.back().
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

namespace {

// Every element of a colouring, the runs of each colour shared out over `threads` threads: the
// runs of one colour share no row, so their plain adds cannot collide; the barrier after each
// colour, the fixed colour order and the element order within a run fix the order of every sum,
// whatever the threads. Each thread makes its scratch once; body(scratch, e, end of e's run) does
// one element. The first exception stops the pass and is rethrown after it.
template <class MakeScratch, class Body>
void forEachColouredElement(const la::ElementColouring& colouring, int threads, MakeScratch makeScratch, Body body)
{
    std::exception_ptr failure;
    // Only asks the threads to stop early, so relaxed order is enough. The exception itself is
    // written inside the critical section and read after the parallel region has joined.
    std::atomic<bool> failed{false};
#pragma omp parallel num_threads(threads)
    {
        auto scratch = makeScratch();
        for (int c = 0; c < colouring.colourCount(); ++c) {
            const std::span<const int> runs = colouring.runs(c);
            const long count = static_cast<long>(runs.size());
#pragma omp for schedule(dynamic, 1)
            for (long r = 0; r < count; ++r) {
                const int run = runs[static_cast<std::size_t>(r)];
                const int end = colouring.runEnd(run);
                for (int e = colouring.runBegin(run); e < end; ++e) {
                    // Leaves the element loop of this run only, as a worksharing loop may not be
                    // broken off. The remaining runs are still handed out, but each ends at its
                    // first element.
                    if (failed.load(std::memory_order_relaxed))
                        break;
                    // An exception must not leave an OpenMP region, so it is caught on the thread
                    // that threw it.
                    try {
                        body(scratch, e, end);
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

} // namespace

// Adds the chosen terms of all elements, field after field. Without withMatrix only the vector can
// receive something, and the fixed terms give the vector nothing, so a fixed pass without matrix
// just fills the records. It adds to what is there: callers clear matrix and vector first.
void GlobalAssembler::elementPass(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory,
                                  ElementTerms terms, bool withMatrix, std::vector<ElementRecord>* records)
{
    la::SparseMatrix* a = withMatrix ? matrix : nullptr;
    Eigen::VectorXd& b = *rhs;
    // The fields take turns, each with its own parallel region. A colouring keeps apart only the
    // elements of one field, so two fields run side by side could add to the same row.
    for (std::size_t fieldIndex = 0; fieldIndex < fields.size(); ++fieldIndex) {
        const Field& f = fields[fieldIndex];
        ElementRecord* record = records ? &(*records)[fieldIndex] : nullptr;
        const auto& elements = f.mesh->getElements();
        const la::ElementColouring& colouring = *f.colouring;
        const PdeType p = f.data.pdeType;
        const SolutionQuantity q = f.data.solutionQuantity;
        const int threads = platform::threadsFor(elements.size(), elementsPerThread);
        struct Scratch {
            std::unique_ptr<LocalAssembler> local;
            LocalMatrix coupling;
        };
        forEachColouredElement(
            colouring, threads, [] { return Scratch{}; },
            [&](Scratch& t, int e, int /*end*/) {
                std::unique_ptr<LocalAssembler>& local = t.local;
                LocalMatrix& coupling = t.coupling;
                Element* element = elements[static_cast<std::size_t>(e)].get();
                // Each thread creates one local assembler at its first element of the field and
                // binds it to the later ones; the terms are set once, as they hold for the whole
                // pass.
                if (local) {
                    local->bind(element);
                } else {
                    local = factory.create(blockIndex, f.data, element, solutionMap, conditionMap, parameters, &config,
                                           &transferLawMap);
                    local->setTerms(terms);
                }
                // A pass that only records (a kept operator's sheet pair) needs the
                // binding, which sets the determinants and the law, and no element system.
                if (a || terms == ElementTerms::All || terms == ElementTerms::State)
                    local->assembleLocalSystem(p, q);
                // Each element has its own place in the record, so the threads need no lock: with
                // 4 points, element 3 writes determinants 12 to 15. The cast to the electrode
                // assembler relies on the callers, who ask for records only after fixedPartKey has
                // accepted the type of the factory.
                if (record) {
                    const GaussVector& d = local->determinants();
                    std::copy(d.data(), d.data() + record->points,
                              record->determinants.begin() + static_cast<long>(e) * record->points);
                    record->laws[static_cast<std::size_t>(e)] =
                        static_cast<const ElectrodeLocalAssembler&>(*local).transferLaw();
                }
                if (a)
                    pattern->addElementMatrix(*a, f.ownBase + e, local->getSystemMatrix());
                if (terms == ElementTerms::All || terms == ElementTerms::State)
                    pattern->addElementVector(b, f.ownBase + e, local->getRhs());
                // Coupling blocks have no load of their own, so this loop is left at once when
                // there is no matrix.
                for (std::size_t j = 0; a && j < fields.size(); ++j) {
                    if (f.couplingBase[j] < 0)
                        continue;
                    local->assembleCouplingMatrix(coupling, p, q, fields[j].data.meshIdentifier,
                                                  fields[j].data.solutionQuantity);
                    pattern->addElementMatrix(*a, f.couplingBase[j] + e, coupling);
                }
            });
    }
}

// Integrates the fixed operator for the current level and, outside direct mode, for the previous
// one. The caller's matrix serves as workspace and is left holding the last pass; assemble
// overwrites it afterwards. Needs a matrix of the pattern's shape.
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
    // The pass of the current level also records what the sheet pair needs of each element.
    std::vector<ElementRecord> records;
    const bool pairable = sheetPairCandidate(parameters);
    if (pairable)
        records = emptyRecords();
    // The element pass only adds, so the values are zeroed before it and copied out after it.
    auto pass = [&](ElementTerms terms, std::vector<double>& into, std::vector<ElementRecord>* record) {
        std::fill(matrix->valuePtr(), matrix->valuePtr() + matrix->nonZeros(), 0.0);
        elementPass(parameters, factory, terms, true, record);
        into.assign(matrix->valuePtr(), matrix->valuePtr() + matrix->nonZeros());
    };
    pass(ElementTerms::FixedCurrent, part->current, pairable ? &records : nullptr);
    // In direct mode the previous level stays empty, and an empty vector is what assemble and
    // assembleVector take as the sign to skip its product.
    if (parameters.timeIntegration.mode != input::TimeIntegrationMode::Direct) {
        pass(ElementTerms::FixedPrevious, part->previous, nullptr);
        // A steady state (theta 1, no capacitance) gives the previous level nothing: no values to keep.
        if (std::all_of(part->previous.begin(), part->previous.end(), [](double v) { return v == 0.0; }))
            std::vector<double>().swap(part->previous);
    }
    part->key = std::move(key);
    fixed = std::move(part);
    sheetPair.reset();
    if (pairable)
        buildSheetPair(parameters, records);
    // Published only once complete. The sheet pair is not stored with it, since it points to the
    // laws of this assembler.
    std::lock_guard lock(sharedPatternMutex);
    lastFixedPattern = shared;
    lastFixedSignature = signature;
    lastFixedPart = fixed;
}

// Full size from the start, so that threads can write their elements without anything being moved.
// Takes the first element's type for the whole field, so it needs meshes that are not empty and of
// one type, which sheetPairCandidate has checked.
std::vector<GlobalAssembler::ElementRecord> GlobalAssembler::emptyRecords() const
{
    std::vector<ElementRecord> records;
    for (const Field& f : fields) {
        ElementRecord& r = records.emplace_back();
        const auto count = f.mesh->getElements().size();
        r.points = ShapeTable::get(f.mesh->getElements().front()->getType(), localAssemblyDegree).pointCount;
        r.determinants.resize(count * static_cast<std::size_t>(r.points));
        r.laws.resize(count);
    }
    return records;
}

void GlobalAssembler::pairSheetsOfKeptPart(const input::SimulationParameters& parameters,
                                           LocalAssemblerFactory& factory)
{
    // The kept operator came from an assembler before this one (the last sweep step's); the laws
    // of this step are its own, so the pair is recorded anew, in a pass that writes nothing.
    sheetPair.reset();
    // The pair has been reset by now, so returning here leaves the state terms to elementPass.
    if (!sheetPairCandidate(parameters))
        return;
    std::vector<ElementRecord> records = emptyRecords();
    elementPass(parameters, factory, ElementTerms::FixedCurrent, false, &records);
    buildSheetPair(parameters, records);
}

// The conditions that can be tested without integrating anything; buildSheetPair tests the rest on
// the records.
bool GlobalAssembler::sheetPairCandidate(const input::SimulationParameters& parameters) const
{
    auto potential = [](const Field& f, MeshIdentifier m) {
        return f.data.meshIdentifier == m && f.data.pdeType == PdeType::ElectricTransfer &&
               f.data.solutionQuantity == SolutionQuantity::Potential;
    };
    // sheetPairPass addresses the fields as 0 for top and 1 for bottom, so the order counts as
    // well. It evaluates the law at the current level only, hence the demand that the previous
    // level has weight zero.
    if (!pairSheets || fields.size() != 2 || parameters.couplingElectric.method != input::CouplingMethod::FullNewton ||
        !potential(fields[0], MeshIdentifier::TopElectrode) || !potential(fields[1], MeshIdentifier::BottomElectrode) ||
        fields[0].couplingBase[1] < 0 || fields[1].couplingBase[0] < 0 ||
        timeWeightsOf(parameters.timeIntegration, SolutionQuantity::Potential).previous != 0.0)
        return false;
    const auto& top = fields[0].mesh->getElements();
    const auto& bottom = fields[1].mesh->getElements();
    if (top.empty() || top.size() != bottom.size())
        return false;
    // The pass uses a single shape table for both sheets, so one element of another type rules the
    // pairing out.
    const EleType type = top.front()->getType();
    for (const auto* elements : {&top, &bottom})
        for (const auto& e : *elements)
            if (e->getType() != type)
                return false;
    return true;
}

// Compares the two sheets element by element and stores a pair only if everything matches. Each
// early return leaves sheetPair null as the callers reset it, which costs speed but not
// correctness, because elementPass forms the same terms.
void GlobalAssembler::buildSheetPair(const input::SimulationParameters& parameters,
                                     const std::vector<ElementRecord>& records)
{
    const Field& top = fields[0];
    const Field& bottom = fields[1];
    // The coupling columns of the top sheet are its rows shifted by this.
    const Dof& dof = *solutionMap->getSecondSolution();
    const auto block = static_cast<unsigned>(blockIndex);
    const auto& own = dof.findSolutionQuantityBlock(block, MeshIdentifier::TopElectrode, PdeType::ElectricTransfer,
                                                    SolutionQuantity::Potential);
    const long shift =
        static_cast<long>(dof.getOtherSolQDofIndex(
            block, MeshIdentifier::TopElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential,
            own.localOffset, MeshIdentifier::BottomElectrode, PdeType::ElectricTransfer, SolutionQuantity::Potential)) -
        static_cast<long>(own.start);
    const ElementRecord& t = records[0];
    const ElementRecord& b = records[1];
    const std::size_t count = t.laws.size();
    const auto points = static_cast<std::size_t>(t.points);
    // The bytes are compared, not values within a tolerance, since the pass uses the top
    // determinants for both sheets and promises the same bits as two separate passes.
    if (b.determinants.size() != t.determinants.size() ||
        std::memcmp(t.determinants.data(), b.determinants.data(), sizeof(double) * t.determinants.size()) != 0)
        return;
    auto pair = std::make_unique<SheetPair>();
    pair->table = &ShapeTable::get(top.mesh->getElements().front()->getType(), localAssemblyDegree);
    pair->bottomShift = shift;
    pair->currentWeight = timeWeightsOf(parameters.timeIntegration, SolutionQuantity::Potential).current;
    for (std::size_t e = 0; e < count; ++e) {
        const auto topRows = pattern->elementRows(top.ownBase + static_cast<int>(e));
        const auto bottomRows = pattern->elementRows(bottom.ownBase + static_cast<int>(e));
        if (topRows.size() != bottomRows.size())
            return;
        // This also lets the colouring of the top field serve both sheets: elements that share no
        // top row share no bottom row either when the bottom rows are the top rows plus a
        // constant.
        for (std::size_t i = 0; i < topRows.size(); ++i)
            if (bottomRows[i] != topRows[i] + shift)
                return;
        const ThermTransferLaw* law = t.laws[e];
        if (law == nullptr || law != b.laws[e])
            return;
        auto known = std::find(pair->laws.begin(), pair->laws.end(), law);
        if (known == pair->laws.end()) {
            // Keeps the index within 16 bits: the last law admitted gets index 65534.
            if (pair->laws.size() == 65535)
                return;
            pair->laws.push_back(law);
            known = pair->laws.end() - 1;
        }
        // The index list is started only when a second law turns up, and the elements before it
        // are filled in with law 0. If elements 0 to 2 use one law and element 3 another, the list
        // becomes 0, 0, 0 and then 1.
        if (pair->laws.size() > 1 && pair->lawOf.empty())
            pair->lawOf.assign(e, 0);
        if (!pair->lawOf.empty())
            pair->lawOf.push_back(static_cast<std::uint16_t>(known - pair->laws.begin()));
        // Compares each point with the first one exactly. A single difference in any element
        // switches the whole mesh to one determinant per point.
        for (std::size_t g = 1; g < points; ++g)
            pair->constantDeterminant =
                pair->constantDeterminant && t.determinants[e * points + g] == t.determinants[e * points];
    }
    if (pair->constantDeterminant) {
        pair->determinants.resize(count);
        for (std::size_t e = 0; e < count; ++e)
            pair->determinants[e] = t.determinants[e * points];
    } else {
        pair->determinants = t.determinants;
    }
    sheetPair = std::move(pair);
}

namespace {

// sum over Gauss points of factor(g) N_i(g) N_j(g), as LocalAssembler::addShapeProducts forms it.
void shapeProducts(const double* factor, const double (*shape)[maxElementNodes], int n, int points, double* out)
{
    // The product is symmetric, so only one half is summed and then mirrored: 10 sums instead of
    // 16 for four nodes. The two shape values are multiplied before the factor comes in; another
    // grouping could round differently.
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) {
            double sum = 0.0;
            for (int g = 0; g < points; ++g)
                sum += factor[g] * (shape[g][i] * shape[g][j]);
            out[i + j * n] = sum;
            out[j + i * n] = sum;
        }
}

bool negatedBits(const double* a, const double* b, int count)
{
    // Works on bits, so zero does not count as the negative of zero: 0.0 and -0.0 differ in the
    // sign bit. Such a block is then integrated on its own instead of being taken from the other.
    for (int g = 0; g < count; ++g)
        if (std::bit_cast<std::uint64_t>(a[g]) != std::bit_cast<std::uint64_t>(-b[g]))
            return false;
    return true;
}

} // namespace

// Each sheet's element system as ElectrodeLocalAssembler forms its state terms, the same
// operations in the same order: the same bits.
void GlobalAssembler::sheetPairPass(bool withMatrix)
{
    const SheetPair& pair = *sheetPair;
    const Field& top = fields[0];
    const Field& bottom = fields[1];
    const ShapeTable& table = *pair.table;
    const int n = table.nodeCount;
    const int points = table.pointCount;
    // A plain copy of the shape values, one row per Gauss point, for the inner loops to run over.
    double shape[maxGaussPoints][maxElementNodes] = {};
    for (int g = 0; g < points; ++g)
        for (int i = 0; i < n; ++i)
            shape[g][i] = table.values[static_cast<std::size_t>(g)](i);
    const double* weights = table.weights.data();
    const double wc = pair.currentWeight;
    const long shift = pair.bottomShift;
    double* values = withMatrix ? matrix->valuePtr() : nullptr;
    double* b = rhs->data();
    // Moved by the solution shift, so that a block unknown is used directly as index: top unknown
    // k is x[k] and the facing bottom unknown is x[k + shift].
    const double* x = solutionMap->getSecondSolution()->getSolutionVector()->data() + fixed->solutionShift;
    // Blocks with top rows and bottom columns; the next one has bottom rows and top columns.
    const int topCoupling = top.couplingBase[1];
    const int bottomCoupling = bottom.couplingBase[0];
    // One colouring for the rows of both sheets, which holds because the bottom rows are the top
    // rows plus a constant.
    const la::ElementColouring& colouring = *top.colouring;
    const std::size_t count = top.mesh->getElements().size();
    const int threads = platform::threadsFor(count, elementsPerThread);
    using Source = ThermTransferLaw::SourcePoint;
    struct Scratch {
        std::array<Source, maxGaussPoints> atTop{}, atBottom{};
        double fTop[maxGaussPoints], fBottom[maxGaussPoints], fCoupling[maxGaussPoints];
        double own[maxElementNodes * maxElementNodes], other[maxElementNodes * maxElementNodes];
        double local[maxElementNodes * maxElementNodes];
    };
    forEachColouredElement(
        colouring, threads, [] { return Scratch{}; },
        [&](Scratch& t, int e, int end) {
            auto& atTop = t.atTop;
            auto& atBottom = t.atBottom;
            auto& fTop = t.fTop;
            auto& fBottom = t.fBottom;
            auto& fCoupling = t.fCoupling;
            auto& own = t.own;
            auto& other = t.other;
            auto& local = t.local;
            // Scales a block by the time weight and adds it to its value positions. With negate it
            // adds the opposite of a block already integrated, which saves a second integration.
            auto add = [&](int element, const double* m, bool negate) {
                const int* slot = pattern->elementSlots(element).data();
                for (int k = 0; k < n * n; ++k)
                    local[k] = negate ? (-m[k]) * wc : wc * m[k];
                for (int k = 0; k < n * n; ++k)
                    values[slot[k]] += local[k];
            };
            // Only hints to the processor: leaving them out changes the time, not the result.
            auto prefetchElement = [&](int next) {
                const int* rows = pattern->elementRows(top.ownBase + next).data();
                for (int i = 0; i < n; ++i) {
                    __builtin_prefetch(x + rows[i]);
                    __builtin_prefetch(x + rows[i] + shift);
                    __builtin_prefetch(b + rows[i], 1);
                    __builtin_prefetch(b + rows[i] + shift, 1);
                }
                // A residual pass has no matrix values to fetch.
                if (!values)
                    return;
                for (const int block :
                     {top.ownBase + next, bottomCoupling + next, bottom.ownBase + next, topCoupling + next}) {
                    const int* slot = pattern->elementSlots(block).data();
                    for (int k = 0; k < n * n; ++k)
                        __builtin_prefetch(values + slot[k], 1);
                }
            };
            // The entries the element after next reads and adds to, asked for now: they sit wherever
            // its nodes are numbered, and waiting for them is most of a pass.
            if (e + prefetchDistance < end)
                prefetchElement(e + prefetchDistance);
            const auto ue = static_cast<std::size_t>(e);
            const int* rows = pattern->elementRows(top.ownBase + e).data();
            double phiTop[maxElementNodes], phiBottom[maxElementNodes];
            for (int i = 0; i < n; ++i) {
                phiTop[i] = x[rows[i]];
                phiBottom[i] = x[rows[i] + shift];
            }
            // Null means one determinant for the whole element, taken from det0; detAt hides the
            // difference from the loops below.
            const double* det = pair.constantDeterminant ? nullptr : &pair.determinants[ue * points];
            const double det0 = pair.constantDeterminant ? pair.determinants[ue] : 0.0;
            const ThermTransferLaw& law = *pair.laws[pair.lawOf.empty() ? 0 : pair.lawOf[ue]];
            // Interpolates both potentials to the Gauss point and evaluates the law once for the
            // two sheets, where separate passes would evaluate it once per sheet.
            for (int g = 0; g < points; ++g) {
                double pt = 0.0, pb = 0.0;
                for (int i = 0; i < n; ++i)
                    pt += shape[g][i] * phiTop[i];
                for (int i = 0; i < n; ++i)
                    pb += shape[g][i] * phiBottom[i];
                law.evaluateBothSheets(pt, pb, 0.0, 0.0, 1, atTop[static_cast<std::size_t>(g)],
                                       atBottom[static_cast<std::size_t>(g)]);
            }
            auto detAt = [&](int g) { return det ? det[g] : det0; };
            // The loads: -w * sum_g (weight * value * det) N.
            double loadTop[maxElementNodes] = {}, loadBottom[maxElementNodes] = {};
            for (int g = 0; g < points; ++g) {
                const double ct = weights[g] * atTop[static_cast<std::size_t>(g)].value * detAt(g);
                const double cb = weights[g] * atBottom[static_cast<std::size_t>(g)].value * detAt(g);
                for (int i = 0; i < n; ++i)
                    loadTop[i] += ct * shape[g][i];
                for (int i = 0; i < n; ++i)
                    loadBottom[i] += cb * shape[g][i];
            }
            const int* bottomRows = pattern->elementRows(bottom.ownBase + e).data();
            // The right-hand side is the negative residual, hence the minus sign, as in
            // subtractProduct. Both sheets are written under the one colour.
            for (int i = 0; i < n; ++i)
                b[rows[i]] += -wc * loadTop[i];
            for (int i = 0; i < n; ++i)
                b[bottomRows[i]] += -wc * loadBottom[i];
            // Ends this element, not the pass: the code is inside the body that runs once per
            // element.
            if (!values)
                return;
            // Own blocks by the sheet's own potential, coupling blocks by the other's:
            // partials 0 and 1 seen from the top, 1 and 0 from the bottom.
            // The blocks in the top sheet's columns first, then those in the bottom's:
            // each column holds both sheets' rows, near each other.
            double bottomOwn[maxElementNodes * maxElementNodes];
            double fTopCoupling[maxGaussPoints];
            for (int g = 0; g < points; ++g) {
                const auto ug = static_cast<std::size_t>(g);
                fTop[g] = weights[g] * atTop[ug].derivatives[0] * detAt(g);
                fTopCoupling[g] = weights[g] * atTop[ug].derivatives[1] * detAt(g);
                fBottom[g] = weights[g] * atBottom[ug].derivatives[1] * detAt(g);
                fCoupling[g] = weights[g] * atBottom[ug].derivatives[0] * detAt(g);
            }
            shapeProducts(fTop, shape, n, points, own);
            // If the factors agree bit for bit, the integrated blocks do too, so the block of the
            // top sheet is copied.
            const bool bottomAsTop = std::memcmp(fBottom, fTop, sizeof(double) * static_cast<std::size_t>(points)) == 0;
            if (bottomAsTop)
                std::memcpy(bottomOwn, own, sizeof(double) * static_cast<std::size_t>(n * n));
            else
                shapeProducts(fBottom, shape, n, points, bottomOwn);
            add(top.ownBase + e, own, false);
            // Applies when the law depends only on the difference of the potentials: partials of
            // -3 by the top and 3 by the bottom make the coupling block the negative of the own
            // block. The own blocks must therefore stay unchanged until both coupling blocks have
            // been added, and a block integrated separately goes into other.
            if (negatedBits(fCoupling, fBottom, points)) {
                add(bottomCoupling + e, bottomOwn, true);
            } else {
                shapeProducts(fCoupling, shape, n, points, other);
                add(bottomCoupling + e, other, false);
            }
            add(bottom.ownBase + e, bottomOwn, false);
            if (negatedBits(fTopCoupling, fTop, points)) {
                add(topCoupling + e, own, true);
            } else {
                shapeProducts(fTopCoupling, shape, n, points, other);
                add(topCoupling + e, other, false);
            }
        });
}

// Subtracts the product of the kept values and x from the right-hand side, column by column, on
// one thread, so the order of the sums is fixed. x must already be moved by the solution shift.
// With copy, the values are written to the matrix in the same sweep; every stored entry is
// overwritten, so the matrix need not be cleared before.
void GlobalAssembler::subtractProduct(const std::vector<double>& values, const double* x, double* copy)
{
    const int* outer = pattern->outerIndex().data();
    const int* inner = pattern->innerIndex().data();
    double* y = rhs->data();
    const int n = pattern->size();
    const double* v = values.data();
    for (int c = 0; c < n; ++c) {
        const double xc = x[c];
        if (copy)
            for (int k = outer[c]; k < outer[c + 1]; ++k) {
                copy[k] = v[k];
                y[inner[k]] -= v[k] * xc;
            }
        else
            for (int k = outer[c]; k < outer[c + 1]; ++k)
                y[inner[k]] -= v[k] * xc;
    }
}

// Fills matrix and right-hand side with the element terms. If the terms cannot be split,
// everything is integrated in one pass. Otherwise a fixed part with the same key is used, from
// this assembler or from the last one built in the process, or a new one is built, and the state
// terms are added on top.
void GlobalAssembler::assemble(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory)
{
    if (!patternBuilt)
        buildSparsityPattern();
    // The passes write by position in the value array, so a matrix of another shape must be
    // replaced before anything is added.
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
    // A changed time step, theta, mode, coupling method or resistance changes the key and ends the
    // use of the old part. It is let go before the replacement is built, so that both need not be
    // in memory together.
    if (!fixed || fixed->key != key) {
        fixed.reset();
        {
            std::lock_guard lock(sharedPatternMutex);
            // Pattern, signature and key must all agree: the pattern gives the meaning of the
            // value positions, the signature names the meshes, and the key holds the material and
            // time values.
            if (lastFixedPattern == shared && lastFixedSignature == signature && lastFixedPart &&
                static_cast<const FixedPart*>(lastFixedPart.get())->key == key)
                fixed = std::static_pointer_cast<const FixedPart>(lastFixedPart);
        }
        if (!fixed)
            buildFixedPart(parameters, factory, std::move(key));
        else
            pairSheetsOfKeptPart(parameters, factory);
    }
    // The fixed operator, its product with both levels' solutions, then the terms of the iterate.
    rhs->setZero(numberOfDofs);
    // The right-hand side was cleared just before, so it now holds minus operator times solution;
    // the matrix receives its values here and has not been zeroed on this path.
    subtractProduct(fixed->current,
                    solutionMap->getSecondSolution()->getSolutionVector()->data() + fixed->solutionShift,
                    matrix->valuePtr());
    if (!fixed->previous.empty())
        subtractProduct(fixed->previous,
                        solutionMap->getFirstSolution()->getSolutionVector()->data() + fixed->solutionShift);
    if (sheetPair)
        sheetPairPass(true);
    else
        elementPass(parameters, factory, ElementTerms::State);
}

// The vector-only counterpart of assemble. It uses a fixed part this assembler already has but
// never builds one, since buildFixedPart needs a matrix to work in and assembleResidual has taken
// that away.
void GlobalAssembler::assembleVector(const input::SimulationParameters& parameters, LocalAssemblerFactory& factory)
{
    if (!patternBuilt)
        buildSparsityPattern();
    boundaryConditionsAssembler.setTimeIntegration(&parameters.timeIntegration);
    std::vector<double> key;
    // Without the kept operator of this pass, every term (which may round differently).
    if (!fixed || !fixedPartKey(parameters, factory, key) || fixed->key != key) {
        rhs->setZero(numberOfDofs);
        elementPass(parameters, factory, ElementTerms::All, false);
        return;
    }
    rhs->setZero(numberOfDofs);
    subtractProduct(fixed->current,
                    solutionMap->getSecondSolution()->getSolutionVector()->data() + fixed->solutionShift);
    if (!fixed->previous.empty())
        subtractProduct(fixed->previous,
                        solutionMap->getFirstSolution()->getSolutionVector()->data() + fixed->solutionShift);
    if (sheetPair)
        sheetPairPass(false);
    else
        elementPass(parameters, factory, ElementTerms::State, false);
}

template <class F>
void GlobalAssembler::forEachDirichlet(F&& f) const
{
    // Within a field the order is surface, line, vertex. When values are written to the solution
    // the later one wins: a node under a surface condition of 0 and a vertex condition of 3.7 ends
    // up with 3.7.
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

// Writes the prescribed value into both time levels, so a constrained unknown shows no change over
// the step. The node's unknowns are block numbers and are converted to solution positions: with
// start 500 and local offset 20, unknown 25 goes to 505. The time step must not be negative, as it
// is cast to unsigned.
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

// Returns block numbers, which are rows of the matrix, not positions in the solution vector. A
// node under several conditions turns up once for each of them.
std::vector<int> GlobalAssembler::constrainedUnknowns(PdeType p, SolutionQuantity q,
                                                      const NodeCondition::Entities& nodes) const
{
    std::vector<int> unknowns;
    for (const Node* node : nodes)
        for (const std::int32_t k : node->getDofIndices(p, q))
            unknowns.push_back(k);
    return unknowns;
}

void GlobalAssembler::ensureConstraints()
{
    // The conditions' node sets are fixed once bound, so their matrix entries are found once.
    if (!constraints) {
        // The unknowns of all conditions together; the values are not needed here, because they
        // are already in the solution. The entries refer to the present pattern, which is why
        // buildSparsityPattern resets them.
        std::vector<int> all;
        forEachDirichlet([&](const BlockData& b, const DirichletCondition& condition) {
            const auto some = constrainedUnknowns(b.pdeType, b.solutionQuantity, condition.getEntities());
            all.insert(all.end(), some.begin(), some.end());
        });
        constraints = std::make_unique<la::ConstraintEntries>(*pattern, all);
    }
}

// The system is solved for a change of the solution, and the prescribed values are already in
// place, so constrained unknowns get a zero right-hand side. With a zero change their columns can
// be cleared as well, without moving anything to the right-hand side. Must follow every term that
// adds to the system.
void GlobalAssembler::applyDirichletToSystem()
{
    ensureConstraints();
    constraints->apply(*matrix, la::ConstraintEntries::Clear::RowsAndColumns);
    constraints->applyToVector(*rhs, 0.0);
    matrix->makeCompressed();
}

} // namespace fem
