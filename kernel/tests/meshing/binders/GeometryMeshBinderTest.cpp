/*
 * Checks how GeometryMeshBinder turns a mesh definition into a fem mesh and attaches its nodes and
 * elements to the conditions of a ConditionMap. Conditions have to be in the map before
 * createMesh() runs, since that call does the binding. Afterwards the tests look at the mesh, at
 * the entities of the conditions, at the error text, or at the warnings and the log.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/TestLog.h"
#include "../MeshFixtures.h"
#include "fem/Mesh.h"
#include "input/MeshParameters.h"
#include "meshing/binders/GeometryMeshBinder.h"

namespace meshing::test {
namespace {

// The unit scales x and y only; zPosition reaches the nodes as given.
input::MeshParameters meshParameters(const std::string& unit, double z = 0.0)
{
    input::MeshParameters p;
    p.meshLengthUnit = unit;
    p.zPosition = z;
    return p;
}

std::string errorOf(const std::function<void()>& f)
{
    // Catches std::logic_error and what derives from it, such as std::invalid_argument. Other
    // exceptions leave the function and fail the test.
    try {
        f();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "";
}

TEST(GeometryMeshBinder, ConvertsUnitsSetsZAndOrientsElements)
{
    fem::ConditionMap map;
    GeometryMeshBinder binder(unitSquareMesh(), map);
    const auto mesh = binder.createMesh("TopElectrode", fem::TopElectrode, meshParameters("mm", 0.001));
    ASSERT_EQ(mesh->getNodes().size(), 4u);
    // Node 2 lies at (1, 1) in the definition, so millimetres give 1 * 0.001 = 1e-3 for both
    // coordinates.
    EXPECT_DOUBLE_EQ(mesh->getNodes()[2]->getX(), 1e-3);
    EXPECT_DOUBLE_EQ(mesh->getNodes()[2]->getY(), 1e-3);
    for (const auto& node : mesh->getNodes()) {
        // Neither the 7.0 of the records nor a scaled 0.001 * 0.001 = 1e-6 may appear here.
        EXPECT_EQ(node->getZ(), 0.001);
    }
    // The records are split by type: the four lines become boundary elements, and the triangles 4
    // and 5 become elements 0 and 1.
    EXPECT_EQ(mesh->getBoundaryElements().size(), 4u);
    ASSERT_EQ(mesh->getElements().size(), 2u);
    // the clockwise record comes out counter-clockwise
    EXPECT_GT(mesh->getElements()[1]->computePolygonArea(), 0.0);
    // The turning sense is computed from the coordinates too, so the check does not depend on how
    // computePolygonArea() treats orientation. In the order of the record the cross product would
    // be 0 * 1e-3 - 1e-3 * 1e-3 = -1e-6.
    const auto& n = mesh->getElements()[1]->getNodes();
    const double cross = (n[1]->getX() - n[0]->getX()) * (n[2]->getY() - n[0]->getY()) -
                         (n[1]->getY() - n[0]->getY()) * (n[2]->getX() - n[0]->getX());
    EXPECT_GT(cross, 0.0);

    // An unknown unit is refused instead of being taken as some default scale.
    EXPECT_THROW(GeometryMeshBinder(unitSquareMesh(), map).createMesh("x", fem::TopElectrode, meshParameters("ft")),
                 std::invalid_argument);
}

TEST(GeometryMeshBinder, BindsConditionsByExactNameAndMesh)
{
    fem::ConditionMap map;
    auto corner = addDirichlet(map, "corner");
    auto cornerAsLines = addDirichlet(map, "outer"); // a line region holds no node list
    auto outer = addNeumann(map, "outer");
    // Differs from the region "outer" only in case and must therefore stay unbound.
    auto upper = addNeumann(map, "Outer");
    // The region "corner" holds a node and a Neumann condition takes lines, so this one stays
    // empty without an error.
    auto onCorner = addNeumann(map, "corner");
    auto absorber = addMaterial(map, "absorber");
    auto other = addMaterial(map, "absorber", 2);
    GeometryMeshBinder binder(unitSquareMesh(), map);
    const auto mesh = binder.createMesh("TopElectrode", fem::TopElectrode, meshParameters("m"));

    // The condition has to point at the very node object of the mesh, not at an equal copy.
    EXPECT_EQ(corner->getEntities(), (std::vector<fem::Node*>{mesh->getNodes()[0].get()}));
    EXPECT_TRUE(cornerAsLines->getEntities().empty());
    // two records of one name: concatenated, element 1 once
    EXPECT_EQ(outer->getEntities().size(), 4u);
    EXPECT_DOUBLE_EQ(fem::totalLineLength(outer->getEntities()), 4.0);
    EXPECT_TRUE(upper->getEntities().empty());
    EXPECT_TRUE(onCorner->getEntities().empty());
    EXPECT_EQ(absorber->getEntities().size(), 2u);
    EXPECT_TRUE(other->getEntities().empty());

    // A second binder runs on the same map for the other electrode. Only now does the material
    // condition of mesh 2 receive its triangles.
    const auto bottom = GeometryMeshBinder(unitSquareMesh(), map)
                            .createMesh("BottomElectrode", fem::BottomElectrode, meshParameters("m"));
    EXPECT_EQ(other->getEntities().size(), 2u);
    // Compares addresses, because the top mesh has a node at the same place that would be the
    // wrong one.
    EXPECT_EQ((*other->getEntities().begin())->getNodes()[0], bottom->getNodes()[0].get());
}

// A Neumann condition on a subdomain and a material condition on a line region raise an error,
// unlike the mismatches between node and line regions in the test above, which leave the condition
// empty. The message has to name both the condition and the region.
TEST(GeometryMeshBinder, RefusesConditionsOnRegionsOfTheWrongKind)
{
    {
        fem::ConditionMap map;
        addNeumann(map, "absorber");
        const auto message = errorOf(
            [&] { GeometryMeshBinder(unitSquareMesh(), map).createMesh("t", fem::TopElectrode, meshParameters("m")); });
        EXPECT_NE(message.find("neumann condition 'absorber'"), std::string::npos) << message;
        EXPECT_NE(message.find("region 'absorber' is a subdomain"), std::string::npos) << message;
    }
    {
        fem::ConditionMap map;
        addMaterial(map, "bottom");
        const auto message = errorOf(
            [&] { GeometryMeshBinder(unitSquareMesh(), map).createMesh("t", fem::TopElectrode, meshParameters("m")); });
        EXPECT_NE(message.find("material condition 'bottom'"), std::string::npos) << message;
        EXPECT_NE(message.find("region 'bottom' is a line region"), std::string::npos) << message;
    }
    {
        auto broken = unitSquareMesh();
        // The mesh has nodes 0 to 3 only, so index 9 must be caught when the region is resolved
        // for its condition.
        broken.boundaryConditions.push_back({"far", 0, {9}});
        fem::ConditionMap map;
        addDirichlet(map, "far");
        const auto message =
            errorOf([&] { GeometryMeshBinder(broken, map).createMesh("t", fem::TopElectrode, meshParameters("m")); });
        EXPECT_NE(message.find("region 'far' refers to node 9"), std::string::npos) << message;
    }
}

TEST(GeometryMeshBinder, RefusesUnknownElementTypesAndBadNodes)
{
    fem::ConditionMap map;
    auto mesh = unitSquareMesh();
    mesh.elements.push_back({6, 9, {0, 1, 2}});
    EXPECT_EQ(errorOf([&] { GeometryMeshBinder(mesh, map).createMesh("t", fem::TopElectrode, meshParameters("m")); }),
              "unsupported salome element type (9)");
    // Replaces the bad record instead of adding another, so that the unknown type 9 cannot be what
    // raises the second error. Node 12 is past the last node, 3.
    mesh.elements.back() = {6, 1, {0, 1, 12}};
    EXPECT_THROW(GeometryMeshBinder(mesh, map).createMesh("t", fem::TopElectrode, meshParameters("m")),
                 std::logic_error);
}

TEST(GeometryMeshBinder, ReportsUnusedRegions)
{
    fem::ConditionMap map;
    addNeumann(map, "outer");
    addMaterial(map, "absorber");
    const auto log = logDuring(
        [&] { GeometryMeshBinder(unitSquareMesh(), map).createMesh("t", fem::TopElectrode, meshParameters("m")); });
    EXPECT_NE(log.find("there are unused conditions:"), std::string::npos);
    // The " - " in front ties the search to an entry of the list, since a bare name could also
    // occur elsewhere in the log.
    EXPECT_NE(log.find(" - bottom"), std::string::npos);
    EXPECT_NE(log.find(" - corner"), std::string::npos);
    EXPECT_EQ(log.find(" - outer"), std::string::npos);
    EXPECT_EQ(log.find(" - absorber"), std::string::npos);

    // An empty mesh has no regions to list, so even the heading must be missing, although the map
    // still holds two conditions.
    const auto none = logDuring([&] {
        const auto mesh =
            GeometryMeshBinder(MeshDefinition{}, map).createMesh("t", fem::TopElectrode, meshParameters("m"));
        EXPECT_TRUE(mesh->getNodes().empty());
    });
    EXPECT_EQ(none.find("there are unused conditions:"), std::string::npos);
}

// A condition whose name is none of the mesh's groups binds nothing: it is a warning naming the
// condition, the electrode and the groups, each group once; conditions of the other mesh are not its.
TEST(GeometryMeshBinder, WarnsOfConditionsMatchingNoGroup)
{
    fem::ConditionMap map;
    addDirichlet(map, "Bottom");
    addNeumann(map, "outer");
    addMaterial(map, "absorbr");
    addDirichlet(map, "elsewhere", 2);
    const auto log = logDuring(
        [&] { GeometryMeshBinder(unitSquareMesh(), map).createMesh("t", fem::TopElectrode, meshParameters("m")); });
    // The names come in the order of their records, boundary regions before subdomains.
    const std::string groups = "(its groups: bottom, right, outer, corner, absorber)";
    const std::vector<std::string> expected{
        "dirichlet condition 'Bottom' of the top electrode matches no group of its mesh " + groups,
        "material condition 'absorbr' of the top electrode matches no group of its mesh " + groups};
    // Comparing the whole list also proves that "outer", which is bound, and "elsewhere", which
    // belongs to mesh 2, give no warning.
    EXPECT_EQ(map.getWarnings(), expected);
    for (const auto& warning : expected)
        EXPECT_NE(log.find("warning: " + warning), std::string::npos) << log;
    EXPECT_NE(log.find("there are unused conditions:"), std::string::npos) << log;

    // A map of its own keeps the warnings collected above out of the count.
    fem::ConditionMap bottom;
    addDirichlet(bottom, "edge2", 2);
    GeometryMeshBinder(unitSquareMesh(), bottom).createMesh("b", fem::BottomElectrode, meshParameters("m"));
    ASSERT_EQ(bottom.getWarnings().size(), 1u);
    // With a start position of 0, rfind can match only at the beginning, so this tests for a
    // prefix.
    EXPECT_EQ(bottom.getWarnings()[0].rfind("dirichlet condition 'edge2' of the bottom electrode matches no group", 0),
              0u);
}

} // namespace
} // namespace meshing::test
