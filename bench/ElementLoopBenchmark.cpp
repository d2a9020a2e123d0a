// Times one pass over every Gauss point of a TRI3 mesh: shape values, reference gradients,
// Jacobian, its inverse and the mapped gradients, as an element assembler needs them. Prints the
// time per element and the ratio against a floor that only reads each element's coordinates.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "fem/EleTri3.h"
#include "fem/GaussRules.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "fem/ShapeTable.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// n x n squares, each cut into two triangles.
std::shared_ptr<fem::Mesh> makeMesh(int n)
{
    auto mesh = std::make_shared<fem::Mesh>("bench", fem::TopElectrode);
    auto& nodes = mesh->getNodes();
    nodes.reserve(static_cast<std::size_t>(n + 1) * (n + 1));
    // Cells are 1e-3 wide and 1.1e-3 high, so the two directions scale differently; twice the area
    // of either triangle is 1.1e-6.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            nodes.push_back(std::make_unique<fem::Node>(j * (n + 1) + i, 1e-3 * i, 1e-3 * j * 1.1, 0.0));
    auto& elements = mesh->getElements();
    elements.reserve(2 * static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // a, b, c and d go round the square anticlockwise from its lower left corner, and the
            // cut runs from a to c. With n = 2, the square at i = 1, j = 0 has nodes 1, 2, 5 and
            // 4.
            fem::Node* a = nodes[j * (n + 1) + i].get();
            fem::Node* b = nodes[j * (n + 1) + i + 1].get();
            fem::Node* c = nodes[(j + 1) * (n + 1) + i + 1].get();
            fem::Node* d = nodes[(j + 1) * (n + 1) + i].get();
            elements.push_back(std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{a, b, c}));
            elements.push_back(std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{a, c, d}));
        }
    return mesh;
}

// Adding up the coordinates gives the pass a result that depends on each read, so the compiler
// can't drop the walk over the node pointers. The cast selects the const getNodes(), since a const
// unique_ptr still yields a non-const element.
double floorPass(const fem::Mesh& mesh)
{
    double sum = 0.0;
    for (const auto& element : mesh.getElements())
        for (const fem::Node* node : static_cast<const fem::Element&>(*element).getNodes())
            sum += node->getX() + node->getY();
    return sum;
}

// Through the element objects, one virtual call per node and point.
double elementPass(const fem::Mesh& mesh, int degree)
{
    // The returned sum takes in shape values, weights and mapped gradients; a quantity left out of
    // it could be optimised away and its cost would vanish from the timing.
    double sum = 0.0;
    Eigen::Matrix2d jacobian;
    Eigen::Matrix2d inverse;
    Eigen::Vector2d gradient;
    double det = 0.0;
    for (const auto& element : mesh.getElements()) {
        const fem::Element& e = *element;
        // The rule is looked up again for each element by its type, as an assembler on a mixed
        // mesh would do, so the lookup counts towards the time.
        const auto& weights = fem::GaussRules::getWeights(e.getType(), degree);
        const auto& points = fem::GaussRules::getIntPoints(e.getType(), degree);
        for (std::size_t q = 0; q < weights.size(); ++q) {
            e.computeJacobian2D(jacobian, points[q]);
            // This fills both inverse and det, so it must come before the weight is scaled and the
            // gradients are mapped.
            fem::invertJacobian2x2(jacobian, inverse, det);
            const double w = weights[q] * det;
            for (unsigned i = 0; i < e.getNumberOfShapeFunctions(); ++i) {
                const double n = e.getShapeFunction(i, points[q]);
                e.getShapeFunctionGradient2D(i, points[q], gradient);
                // Reference gradients go to physical coordinates by the transposed inverse of the
                // Jacobian.
                const Eigen::Vector2d mapped = inverse.transpose() * gradient;
                sum += w * (n + mapped[0] + mapped[1]);
            }
        }
    }
    return sum;
}

// Through the tabulated shape functions and the mesh's flat arrays.
double tablePass(const fem::Mesh& mesh, int degree)
{
    // Forms the same weighted sum as elementPass, but takes a point's shape functions together as
    // matrices. It reads the flat arrays, which main builds before the first call.
    double sum = 0.0;
    const fem::MeshArrays& arrays = mesh.getArrays();
    fem::ElementCoordinates x;
    fem::ShapeGradients mapped;
    for (std::size_t e = 0; e < arrays.elementCount(); ++e) {
        const fem::ShapeTable& table = fem::ShapeTable::get(arrays.types[e], degree);
        mesh.getElementCoordinates(e, x);
        for (int q = 0; q < table.pointCount; ++q) {
            const Eigen::Matrix2d jacobian = fem::computeJacobian(x, table.gradients[q]);
            // mapGradients does two jobs: it writes the physical gradients into mapped and returns
            // the factor that scales the weight. The call therefore has to stay ahead of the line
            // that reads mapped.
            const double w = table.weights[q] * fem::mapGradients(jacobian, table.gradients[q], mapped);
            sum += w * (table.values[q].sum() + mapped.sum());
        }
    }
    return sum;
}

} // namespace

// Takes the squares per side and the quadrature degree as optional arguments.
int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 708; // 2 * 708^2 ~ 1.0e6 elements
    const int degree = argc > 2 ? std::atoi(argv[2]) : 2;
    const auto mesh = makeMesh(n);
    // Built once ahead of the clock, so the table pass is timed without the cost of laying out its
    // arrays.
    mesh->buildFlatArrays();
    const double elements = static_cast<double>(mesh->getElements().size());
    // Results go through a volatile, which forces the compiler to produce them although nothing
    // prints them.
    volatile double sink = 0.0;

    // Warm-up, then the best of three passes of each kind.
    sink = sink + floorPass(*mesh) + elementPass(*mesh, degree) + tablePass(*mesh, degree);
    double tFloor = 1e30;
    double tElement = 1e30;
    double tTable = 1e30;
    // The three kinds take turns within a run, so a slow spell of the machine is spread over them,
    // and the minimum discards passes that were disturbed.
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        sink = sink + floorPass(*mesh);
        tFloor = std::min(tFloor, seconds(start));
        start = Clock::now();
        sink = sink + elementPass(*mesh, degree);
        tElement = std::min(tElement, seconds(start));
        start = Clock::now();
        sink = sink + tablePass(*mesh, degree);
        tTable = std::min(tTable, seconds(start));
    }

    std::printf("%.0f TRI3 elements, %d Gauss points each\n", elements,
                static_cast<int>(fem::GaussRules::getWeights(fem::TRI3, degree).size()));
    // Seconds become nanoseconds per element: at the default size, 0.01 s over 1002528 elements
    // prints as 9.97.
    std::printf("floor (read coordinates): %8.2f ns/element\n", 1e9 * tFloor / elements);
    std::printf("element objects:          %8.2f ns/element, ratio %.2f\n", 1e9 * tElement / elements,
                tElement / tFloor);
    std::printf("shape tables, flat mesh:  %8.2f ns/element, ratio %.2f\n", 1e9 * tTable / elements, tTable / tFloor);
    (void)sink;
    return 0;
}
