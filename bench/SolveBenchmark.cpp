// Full Newton on a two-sheet diode cell with the default linear solver, at about 10^4, 10^5
// and 10^6 unknowns (or the cells per side given on the command line). For each size: the
// Newton iterations k, the time of the solve (linear solves plus assembly), and the floor
// measured on the same matrices in the same run: one analysis, k + 1 assemblies and k numeric
// factorisations and solves, each timed alone with CHOLMOD or UMFPACK called directly.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/DiscretizationLayout.h"
#include "fem/Dof.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/SolutionMap.h"
#include "fem/Vocabulary.h"
#include "fem/assembly/SystemDiagnosis.h"
#include "fem/physics/DirichletCondition.h"
#include "fem/physics/SolverBlockStructure.h"
#include "fem/physics/StartupCurve.h"
#include "fem/physics/laws/TransferLawMap.h"
#include "input/SimulationParameters.h"
#include "la/DirectSolver.h"
#include "platform/SparseDirectSolver.h"
#include "solve/NonlinearSolverFactory.h"

#include <cholmod.h>

#include "CellSystem.h"
#include "DiodeCell.h"

namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t) { return std::chrono::duration<double>(clock_type::now() - t).count(); }

// Peak resident memory of the process in bytes.
double peakBytes()
{
    // The line's value is in kB and stod stops at the unit: "VmHWM: 2048 kB" gives 2097152.
    // Without such a line the result is 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

// Iterates until the relative solution update in the L2 norm meets 1e-10, with at most 30
// iterations. Theta = 1 makes the time step fully implicit.
input::SimulationParameters cellParameters()
{
    input::SimulationParameters p = bench::diodeCellParameters();
    auto& c = p.couplingElectric.convergenceParameters;
    c.type = input::ConvergenceType::RelativeSolutionUpdate;
    c.norm = input::NormType::L2;
    c.tolerance = 1e-10;
    c.maxIterations = 30;
    p.timeIntegration.oneStepTheta.theta = 1.0;
    return p;
}

// Fixes the potential on the left or right edge of one sheet. The condition gets raw pointers to
// the nodes, so the discretization must outlive its use.
void contact(fem::Discretization& d, fem::MeshIdentifier id, double value, bool left, double size,
             const std::shared_ptr<fem::StartupCurve>& curve)
{
    input::DirichletConditionParameters dp(static_cast<int>(fem::BoundaryGeomType::Line), "contact",
                                           static_cast<int>(id), fem::PdeType::ElectricTransfer,
                                           fem::SolutionQuantity::Potential);
    dp.setValueSI(value);
    dp.unit = "V";
    auto c = std::make_shared<fem::DirichletCondition>(dp, curve);
    std::vector<fem::Node*> nodes;
    // The tolerances only absorb rounding. For a size of 0.01 the right limit lies 1e-14 below the
    // edge, while 706 cells per side are about 1.4e-5 wide, so no neighbouring column is caught.
    for (const auto& n : d.getMesh(id)->getNodes())
        if (left ? n->getX() < 1e-15 : n->getX() > size * (1 - 1e-12))
            nodes.push_back(n.get());
    c->setEntities(nodes);
    d.getConditionMap()->getDirichletConditionList().push_back(c);
}

// Takes k cells per side on two sheets, so 2 (k + 1)² unknowns: k = 70 gives 10082. The kernel's
// solve runs first, because its iteration count and its choice of factorisation decide what the
// floor has to measure.
void run(int k)
{
    const double size = 0.01; // a 1 cm cell
    const auto parameters = cellParameters();
    core::Config config;
    fem::Discretization d;
    d.addMesh(bench::gridMesh(fem::MeshIdentifier::TopElectrode, k, size, true, false));
    d.addMesh(bench::gridMesh(fem::MeshIdentifier::BottomElectrode, k, size, true, false));
    auto curve = std::make_shared<fem::StartupCurve>(false, 0);
    contact(d, fem::MeshIdentifier::TopElectrode, 0.6, true, size, curve);
    contact(d, fem::MeshIdentifier::BottomElectrode, 0.0, false, size, curve);
    const auto structure = fem::makeSolverBlockStructure(0, 2);
    // Blocks, layout and solution map are all set up from the same structure, and the solver is
    // created only after them.
    d.setupSolverBlocks(structure);
    d.getLayout()->initialize(structure, *d.getMeshes());
    d.getSolutionMap()->initialize(structure, *d.getMeshes());
    fem::TransferLawMap laws(parameters);
    // A copy, not a reference: the solve overwrites the vector, and the floor needs the start
    // values back.
    const Eigen::VectorXd start = *d.getSolutionMap()->getSecondSolution()->getSolutionVector();

    // Read after the meshes and maps exist, so their memory stays out of the last column. The peak
    // never falls within the run, so a later size shows only what it adds beyond the earlier ones.
    const double memoryBefore = peakBytes();
    auto solver = solve::createNonlinearSolver(0, *(*structure)[0], parameters, config, d, laws);
    // Sends the solver's progress text to memory during the timing. The old buffer must be put
    // back before progress is destroyed, or std::cout would keep a dangling pointer.
    std::streambuf* out = std::cout.rdbuf();
    std::ostringstream progress;
    std::cout.rdbuf(progress.rdbuf());
    auto t = clock_type::now();
    solver->solve(0, parameters);
    const double solveTime = since(t);
    std::cout.rdbuf(out);
    // One entry per Newton iteration; this count is the k of the floor's loops below.
    const auto iterations = static_cast<int>(solver->normHistory.size());
    // If either cast fails, cholesky is false and the floor is measured with the LU branch.
    auto* diagnosed = dynamic_cast<fem::DiagnosedSolver*>(&solver->getLinearSolver());
    const auto* pardiso = diagnosed ? dynamic_cast<la::DirectSolver*>(&diagnosed->inner()) : nullptr;
    const bool cholesky = pardiso && pardiso->lastSolveUsedCholesky();
    // Read before the floor allocates its own matrix and factors, which would otherwise raise the
    // peak.
    const double memoryPeak = peakBytes();

    // The floor on a separate assembly over the same start values.
    *d.getSolutionMap()->getSecondSolution()->getSolutionVector() = start;
    auto matrix = std::make_shared<la::SparseMatrix>();
    auto rhs = std::make_shared<Eigen::VectorXd>();
    auto assembly = std::make_unique<bench::BlockAssembly>(*(*structure)[0], d, config, laws);
    t = clock_type::now();
    // The bound is inclusive: 5 iterations give 6 assemblies. The last one leaves the matrix and
    // right-hand side that the factorisations below use.
    for (int i = 0; i <= iterations; ++i)
        assembly->assemble(0, parameters, *matrix, *rhs);
    const double assemblyTime = since(t);
    const auto n = matrix->rows();
    // Called ahead of the analysis and factorisations, so that both branches are timed under the
    // same setting.
    platform::holdBlasToOneThread();
    double analysisTime = 0.0, factorTime = 0.0;
    std::size_t factorBytes = 0;
    Eigen::VectorXd x;
    if (cholesky) {
        // The layer would reuse the kernel's analysis of this pattern; the floor needs one of its own.
        cholmod_common c;
        cholmod_start(&c);
        c.supernodal = CHOLMOD_SUPERNODAL;
        c.print = 0;
        // A view of the matrix's own arrays without a copy, so the matrix must stay unchanged
        // while it is in use.
        cholmod_sparse s{};
        s.nrow = s.ncol = static_cast<std::size_t>(n);
        s.nzmax = static_cast<std::size_t>(matrix->nonZeros());
        s.p = matrix->outerIndexPtr();
        s.i = matrix->innerIndexPtr();
        s.x = matrix->valuePtr();
        // Negative means symmetric with the lower triangle stored; CHOLMOD ignores the entries
        // above the diagonal.
        s.stype = -1;
        s.itype = CHOLMOD_INT;
        s.xtype = CHOLMOD_REAL;
        s.dtype = CHOLMOD_DOUBLE;
        // Packed columns have no gaps and end where the next begins, which requires the matrix to
        // be in compressed form.
        s.sorted = s.packed = 1;
        t = clock_type::now();
        cholmod_factor* symbolic = cholmod_analyze(&s, &c);
        analysisTime = since(t);
        // Only the time was wanted. The factor has to be freed before cholmod_finish closes the
        // common object it belongs to.
        cholmod_free_factor(&symbolic, &c);
        cholmod_finish(&c);
        platform::CholeskySolver direct;
        // Outside the clock, since the analysis has already been timed above and would otherwise
        // count twice.
        direct.analyze(*matrix);
        t = clock_type::now();
        // Every pass factorises the same matrix again, so this measures k numeric factorisations
        // and solves without any assembly.
        for (int i = 0; i < iterations; ++i) {
            direct.factorize(*matrix);
            direct.solve(*rhs, x);
        }
        factorTime = since(t);
        factorBytes = direct.factorBytes();
    } else {
        // Here the layer's own analysis is timed directly, and the solve takes the matrix as well
        // as the factors.
        platform::LUSolver direct;
        t = clock_type::now();
        direct.analyze(*matrix);
        analysisTime = since(t);
        t = clock_type::now();
        for (int i = 0; i < iterations; ++i) {
            direct.factorize(*matrix);
            direct.solve(*matrix, *rhs, x);
        }
        factorTime = since(t);
        factorBytes = direct.factorBytes();
    }
    const double floor = analysisTime + assemblyTime + factorTime;
    // The ratio is the kernel's time over the floor: 1.2 would mean 20 % on top of it. The last
    // column subtracts one set of factors from the memory growth and divides by the unknowns.
    std::printf("%9ld  %s  %3d  %9.3f  %9.3f  (%.3f + %.3f + %.3f)  %6.2f  %8.1f  %8.1f\n", static_cast<long>(n),
                cholesky ? "CHOLMOD" : "UMFPACK", iterations, solveTime, floor, analysisTime, assemblyTime, factorTime,
                solveTime / floor, static_cast<double>(factorBytes) / n,
                (memoryPeak - memoryBefore - static_cast<double>(factorBytes)) / n);
    std::fflush(stdout);
}

} // namespace

// Arguments are cells per side, not unknowns; giving any replaces the default list.
int main(int argc, char** argv)
{
    std::vector<int> cells;
    for (int i = 1; i < argc; ++i)
        cells.push_back(std::atoi(argv[i]));
    if (cells.empty())
        cells = {70, 223, 706}; // 2 (k + 1)² ≈ 10^4, 10^5, 10^6 unknowns
    std::printf("unknowns   solver   k   solve[s]   floor[s]  (analysis + (k+1) assemblies + k factor/solve)  "
                "ratio  factor B/unknown  other peak B/unknown\n");
    // Runs the sizes in the order given. Ascending order suits the memory column, which counts
    // growth over the peak so far.
    for (int k : cells)
        run(k);
    return 0;
}
