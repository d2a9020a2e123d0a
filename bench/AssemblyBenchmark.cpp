// The Newton system of a two-sheet diode cell (full Newton, both potentials in one block),
// contacts on opposite edges: top sheet at x = 0, bottom sheet at x = 1. Assembled through the
// global assembler's sequence on 1, 2, 4 and 8 threads, against one numeric factorisation of the
// same matrix as the floor. Usage: bench_assembly [cells per side] [tri|quad]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <omp.h>

#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/ElectrodeLocalAssembler.h"
#include "fem/assembly/GlobalAssembler.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/StartupCurve.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/SimulationParameters.h"
#include "la/SparsityPattern.h"
#include "platform/SparseDirectSolver.h"
#include "platform/Threads.h"

#include "DiodeCell.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Wall time since start, from a steady clock that system time adjustments cannot move.
double seconds(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The nodes on the edge x = column of a (k+1)^2 grid.
std::vector<fem::Node*> edge(fem::Mesh& mesh, int k, int column)
{
    std::vector<fem::Node*> out;
    // Walks up the rows of a grid numbered row by row with k + 1 nodes each: for k = 2 and column
    // = 2 the indices are 2, 5 and 8. column is a node index, so x = 1 is column k. The pointers
    // are borrowed; the mesh keeps the nodes.
    for (int j = 0; j <= k; ++j)
        out.push_back(mesh.getNodes()[static_cast<std::size_t>(j * (k + 1) + column)].get());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    platform::settleThreadEnvironment(argv);
    // The default of 706 cells gives 707 x 707 = 499849 nodes per sheet, 999698 over both.
    const int k = argc > 1 ? std::atoi(argv[1]) : 706;
    // The element type is read from the second position only, and any text but "quad" means
    // triangles.
    const bool triangles = !(argc > 2 && std::strcmp(argv[2], "quad") == 0);
    constexpr int repeats = 3;

    input::SimulationParameters parameters = bench::diodeCellParameters();
    core::Config config;
    fem::Discretization discretization;
    discretization.addMesh(bench::gridMesh(fem::MeshIdentifier::TopElectrode, k, 1.0, triangles, true));
    discretization.addMesh(bench::gridMesh(fem::MeshIdentifier::BottomElectrode, k, 1.0, triangles, true));
    // This one structure goes to the discretization, the solution map and, as its block 0, to the
    // assembler, so all three share one layout.
    auto structure = fem::makeSolverBlockStructure(0, static_cast<int>(parameters.couplingElectric.method));
    discretization.setupSolverBlocks(structure);
    // Has to precede the fill below, which writes into the solution vectors.
    discretization.getSolutionMap()->initialize(structure, *discretization.getMeshes());
    fem::TransferLawMap laws(parameters);

    // A forward-biased start: the diode term dominates the coupling, as in a Newton step near the operating point.
    for (const auto& d :
         {discretization.getSolutionMap()->getSecondSolution(), discretization.getSolutionMap()->getFirstSolution()}) {
        // Both solutions get the same values. The split is by index, not by sheet: the first half
        // of the entries gets 0.6 and the rest 0, the same two values the contacts prescribe.
        Eigen::VectorXd& s = *d->getSolutionVector();
        for (Eigen::Index i = 0; i < s.size(); ++i)
            s[i] = i < s.size() / 2 ? 0.6 : 0.0;
    }
    auto curve = std::make_shared<fem::StartupCurve>(false, 0);
    auto contact = [&](fem::MeshIdentifier id, double value, int column) {
        input::DirichletConditionParameters dp(static_cast<int>(fem::BoundaryGeomType::Line), "contact",
                                               static_cast<int>(id), fem::PdeType::ElectricTransfer,
                                               fem::SolutionQuantity::Potential);
        dp.setValueSI(value);
        dp.unit = "V";
        auto c = std::make_shared<fem::DirichletCondition>(dp, curve);
        c->setEntities(edge(*discretization.getMesh(id), k, column));
        discretization.getConditionMap()->getDirichletConditionList().push_back(c);
    };
    // Both contacts must be in the list before the first pass, which builds the constraint lists.
    contact(fem::MeshIdentifier::TopElectrode, 0.6, 0);
    contact(fem::MeshIdentifier::BottomElectrode, 0.0, k);

    auto t0 = clock_type::now();
    auto matrix = std::make_shared<la::SparseMatrix>();
    auto rhs = std::make_shared<Eigen::VectorXd>();
    fem::GlobalAssembler assembler(0, *(*structure)[0], discretization, config, laws);
    // The passes write into these two objects, which is why the symmetry check and the solvers
    // below can read them directly.
    assembler.setSystem(*matrix, *rhs);
    fem::ElLocalAssemblerFactory factory;
    const double patternTime = seconds(t0);

    // Returns the time of assemble() alone; the caller times the whole sequence.
    auto pass = [&] {
        // The prescribed values enter the solution first, so the elements are evaluated at an
        // iterate that meets the contacts. They enter the system last, once the element and
        // boundary terms are in. No pass updates the iterate from a solve, so the repeats do the
        // same work.
        assembler.applyDirichletToSolution(0);
        const auto start = clock_type::now();
        assembler.assemble(parameters, factory);
        const double elements = seconds(start);
        assembler.boundaryConditionsAssembler.assembleNeumann();
        assembler.boundaryConditionsAssembler.assembleRobin();
        assembler.applyDirichletToSystem();
        return elements;
    };
    // The first pass also builds the constraint lists and what does not depend on the iterate.
    t0 = clock_type::now();
    pass();
    const double firstPass = seconds(t0);

    // Read before the loop changes the setting, and put back after it.
    const int maxThreads = omp_get_max_threads();
    struct Row {
        int threads;
        double time, elements, symmetry;
    };
    std::vector<Row> rows;
    for (const int threads : {1, 2, 4, 8}) {
        omp_set_num_threads(threads);
        // The huge start values lose to the first measurement. Each column keeps its own minimum,
        // so time and elements in a row may come from different passes.
        Row row{threads, 1e300, 1e300, 1e300};
        for (int r = 0; r < repeats; ++r) {
            t0 = clock_type::now();
            const double elements = pass();
            row.time = std::min(row.time, seconds(t0));
            row.elements = std::min(row.elements, elements);
            // The clock restarts here, so the symmetry check is not part of the assembly time.
            t0 = clock_type::now();
            (void)assembler.getPattern().isSymmetric(*matrix);
            row.symmetry = std::min(row.symmetry, seconds(t0));
        }
        rows.push_back(row);
    }
    omp_set_num_threads(maxThreads);

    const la::SparsityPattern& pattern = assembler.getPattern();
    // Tests the matrix the last pass left and picks the solver. A Cholesky failure is not retried
    // with LU; it ends at the message below.
    const bool symmetric = pattern.isSymmetric(*matrix);
    platform::holdBlasToOneThread();
    double analysis = 0.0, factorisation = 1e300;
    const char* solverName = symmetric ? "CHOLMOD" : "UMFPACK";
    platform::CholeskySolver cholesky;
    platform::LUSolver lu;
    t0 = clock_type::now();
    platform::SparseSolverStatus status = symmetric ? cholesky.analyze(*matrix) : lu.analyze(*matrix);
    analysis = seconds(t0);
    // One analysis serves both factorisations, as the matrix does not change. The loop stops at a
    // failure and leaves its status for the check below.
    for (int r = 0; r < 2 && status == platform::SparseSolverStatus::Ok; ++r) {
        t0 = clock_type::now();
        status = symmetric ? cholesky.factorize(*matrix) : lu.factorize(*matrix);
        factorisation = std::min(factorisation, seconds(t0));
    }
    if (status == platform::SparseSolverStatus::Ok) {
        Eigen::VectorXd x;
        // Untimed: the solve only shows that the factors are usable, and x is not used further.
        status = symmetric ? cholesky.solve(*rhs, x) : lu.solve(*matrix, *rhs, x);
    }
    // A failure in analysis, factorisation or solve ends here, before the assembly table is
    // printed.
    if (status != platform::SparseSolverStatus::Ok) {
        std::printf("%s failed: %s\n", solverName, platform::toString(status));
        return 1;
    }

    std::printf("two-sheet diode cell, %s: %u unknowns, %d stored entries, %zu elements per sheet, symmetric %s\n",
                triangles ? "TRI3" : "QUAD4", assembler.getNumberOfDofs(), pattern.nonZeros(),
                discretization.getMesh(fem::MeshIdentifier::TopElectrode)->getElements().size(),
                symmetric ? "yes" : "no");
    std::printf("pattern + constructor %.3f s, first assembly %.3f s; %s analysis %.3f s, numeric factorisation "
                "%.3f s (floor)\n",
                patternTime, firstPass, solverName, analysis, factorisation);
    std::printf("%8s %12s %10s %16s %12s %12s\n", "threads", "assembly s", "speed-up", "/ factorisation",
                "assemble() s", "symmetry s");
    // Speed-up is against the first row, the single thread. An assembly of 0.05 s beside a
    // factorisation of 0.5 s shows as 0.100.
    for (const Row& r : rows)
        std::printf("%8d %12.6f %10.2f %16.3f %12.6f %12.6f\n", r.threads, r.time, rows.front().time / r.time,
                    r.time / factorisation, r.elements, r.symmetry);
    std::printf("best of %d passes; assembly = Dirichlet to solution, assemble(), Neumann, Robin, Dirichlet to "
                "system\n",
                repeats);
    return 0;
}
