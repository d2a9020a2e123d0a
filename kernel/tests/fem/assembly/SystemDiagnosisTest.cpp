/*
 * Checks how failed linear solves are explained: a DiagnosedSolver wraps a direct solver and uses
 * the discretization to add, where it can, a physical cause to the bare solver error. StripSystem
 * supplies the mesh and its numbering, and bandOperator a regular matrix that the tests then
 * spoil. The matrices are not assembled from the mesh; they only have to match its number of
 * unknowns, so the strip of 2 triangles, with 4 nodes, goes with 4 by 4 systems.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/MessageOf.h"
#include "fem/Discretization.h"
#include "fem/Dof.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/SolutionMap.h"
#include "fem/assembly/SystemDiagnosis.h"
#include "fem/physics/SolverBlockStructure.h"
#include "la/DirectSolver.h"

namespace {

using fem::MeshIdentifier;
using la::SparseMatrix;

// A top electrode strip of n triangles (n + 2 nodes) without contacts, numbered for a coupling
// method.
struct StripSystem {
    fem::Discretization d;

    StripSystem(int triangles, int couplingMethod)
    {
        auto mesh = std::make_shared<fem::Mesh>("TopElectrode", MeshIdentifier::TopElectrode);
        // Integer division pairs the nodes into columns: i = 0 to 3 gives (0,0), (0,1), (1,0),
        // (1,1). All nodes must exist before the elements, which hold raw pointers to nodes that
        // the mesh owns.
        for (int i = 0; i < triangles + 2; ++i)
            mesh->getNodes().push_back(std::make_unique<fem::Node>(i, i / 2, i % 2, 0.0));
        // Even and odd triangles list their nodes in a different order so that both kinds run
        // counterclockwise: triangle 0 takes nodes 0, 2, 1 and triangle 1 takes nodes 1, 2, 3.
        for (int i = 0; i < triangles; ++i) {
            auto n = [&](int k) { return mesh->getNodes()[k].get(); };
            mesh->getElements().push_back(
                std::make_unique<fem::EleTri3>(2, i % 2 == 0 ? std::vector<fem::Node*>{n(i), n(i + 2), n(i + 1)}
                                                             : std::vector<fem::Node*>{n(i), n(i + 1), n(i + 2)}));
        }
        d.addMesh(mesh);
        // The blocks and the solution map must be set up from the same structure, and the mesh has
        // to be added before, since the map is initialised from the meshes that d holds.
        const auto structure = fem::makeSolverBlockStructure(0, couplingMethod);
        d.setupSolverBlocks(structure);
        d.getSolutionMap()->initialize(structure, *d.getMeshes());
    }

    // Builds a new solver on each call, so no factorisation carries over from one case to the
    // next.
    fem::DiagnosedSolver direct() { return fem::DiagnosedSolver(std::make_unique<la::DirectSolver>(), d, 0); }
};

// Symmetric matrix with d on the diagonal and -1 at distances 1 and 3. For n = 4 each row has two
// off-diagonal entries, so d = 4 makes it strictly diagonally dominant and therefore regular: a
// singularity in a test comes from what the test changed.
SparseMatrix bandOperator(int n, double d)
{
    std::vector<Eigen::Triplet<double>> t;
    for (int i = 0; i < n; ++i) {
        t.emplace_back(i, i, d);
        for (int k : {1, 3})
            if (i + k < n) {
                t.emplace_back(i, i + k, -1.0);
                t.emplace_back(i + k, i, -1.0);
            }
    }
    SparseMatrix a(n, n);
    a.setFromTriplets(t.begin(), t.end());
    return a;
}

// The same strip has a temperature in block 0 under coupling method 3 but not under 0. Index 5
// must answer false rather than throw.
TEST(SystemDiagnosis, TemperatureBlocksAreKnown)
{
    EXPECT_FALSE(fem::blockHasTemperature(StripSystem(2, 0).d, 0));
    EXPECT_TRUE(fem::blockHasTemperature(StripSystem(2, 3).d, 0));
    EXPECT_FALSE(fem::blockHasTemperature(StripSystem(2, 3).d, 5));
}

TEST(SystemDiagnosis, SingularSystemsGetTheirLikelyCause)
{
    StripSystem s(2, 0);
    // Last row and column are explicit zeros: singular, and b is not in the range.
    SparseMatrix a = bandOperator(4, 4.0);
    // The values are cleared in place, so the sparsity pattern keeps its entries. The inner index
    // finds row 3 in the earlier columns, and outerIndexPtr()[3] is where column 3 starts.
    for (int k = 0; k < a.nonZeros(); ++k)
        if (a.innerIndexPtr()[k] == 3 || k >= a.outerIndexPtr()[3])
            a.valuePtr()[k] = 0.0;
    auto solver = s.direct();
    // Both entry points must give the same text, and the second runs on a solver that has already
    // failed once.
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(messageOf<std::runtime_error>([&] {
                      slot == 0 ? solver.solveRecurring(a, Eigen::Vector4d::Ones())
                                : solver.solve(a, Eigen::Vector4d::Ones());
                  }),
                  "SuiteSparse UMFPACK solver: Error during symbolic factorization (Zero pivot, numerical "
                  "factorization or iterative refinement problem) - the system is singular: no Dirichlet contact "
                  "fixes the potential of the top electrode (check its contacts' boundary names)")
            << slot;

    // A floating conductance network: singular only up to rounding, so the factorisation passes
    // with a tiny pivot, and b carries a net current that nothing takes away.
    const double g[] = {0.1, 0.3, 0.7};
    std::vector<Eigen::Triplet<double>> t;
    // Each conductance adds g, g, -g, -g and setFromTriplets sums the duplicates, so the diagonal
    // becomes 0.1, 0.4, 1.0, 0.7. The rows sum to zero up to rounding, hence only a right-hand
    // side that sums to zero has a solution; (1, 0, 0, 0) sums to 1.
    for (int i = 0; i < 3; ++i)
        for (const auto& [r, c, v] :
             {std::tuple{i, i, g[i]}, {i + 1, i + 1, g[i]}, {i, i + 1, -g[i]}, {i + 1, i, -g[i]}})
            t.emplace_back(r, c, v);
    SparseMatrix network(4, 4);
    network.setFromTriplets(t.begin(), t.end());
    const std::string what =
        messageOf<std::runtime_error>([&] { s.direct().solveRecurring(network, Eigen::Vector4d(1, 0, 0, 0)); });
    // rfind with position 0 matches at the start only, so this is a prefix check that leaves the
    // rest of the message open.
    EXPECT_EQ(what.rfind("SuiteSparse CHOLMOD solver: Error during decomposition/solve stage (Zero pivot, numerical "
                         "factorization or iterative refinement problem) - the system is singular: no Dirichlet "
                         "contact fixes the potential of the top electrode",
                         0),
              0u)
        << what;

    // Inconsistent input is the solver's to report, without a cause.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { solver.solve(bandOperator(4, 4.0), Eigen::VectorXd::Ones(3)); }),
              "SuiteSparse UMFPACK solver: Error during decomposition/solve stage (Input inconsistent)");
}

// An overflowed entry is named as such, with the unknown it sits on and the term it comes from,
// before any factorisation could call it a zero pivot.
TEST(SystemDiagnosis, NonFiniteEntriesAreNamedBeforeFactorising)
{
    StripSystem s(2, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int row;
        double matrixValue, rhsValue;
        const char* message;
    };
    // Each case spoils one side: the 1.0 and 4.0 are what the other side holds anyway, so row 1
    // tests the matrix and row 2 the right-hand side.
    const Case cases[] = {
        {1, inf, 1.0,
         "SuiteSparse solver: the assembled system holds a non-finite entry (matrix row 1: potential of the top "
         "electrode at node 1, column 1); it comes from the sheet term of the top electrode (its sheet conductance "
         "1/rSquare, or conductivity times thickness, times the time step dt in a transient run, or the coupling "
         "law's derivative): a parameter is out of range"},
        {2, 4.0, nan,
         "SuiteSparse solver: the assembled system holds a non-finite entry (right-hand side row 2: potential of "
         "the top electrode at node 2); it comes from the coupling law's current or the sheet currents at the "
         "present potentials: a parameter is out of range"},
    };
    for (const Case& c : cases) {
        SparseMatrix a = bandOperator(4, 4.0);
        // The diagonal entry is already stored, so coeffRef overwrites it without changing the
        // pattern.
        a.coeffRef(c.row, c.row) = c.matrixValue;
        Eigen::VectorXd b = Eigen::Vector4d::Ones();
        b[c.row] = c.rhsValue;
        auto solver = s.direct();
        EXPECT_EQ(messageOf<std::runtime_error>([&] { solver.solveRecurring(a, b); }), c.message) << c.row;
        EXPECT_EQ(messageOf<std::runtime_error>([&] { solver.solve(a, b); }), c.message) << c.row;
    }
}

} // namespace
