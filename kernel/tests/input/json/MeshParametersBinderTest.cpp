/*
 * Checks how MeshParametersBinder turns the mesh object of an electrode into mesh parameters. The
 * binder is built from the input file's path, a mesh identifier and the electrode's thickness: the
 * path anchors relative file names, the identifier ends up on boundaries and materials, and the
 * thickness turns a conductivity into a sheet resistance. The tests follow these values through
 * inline definitions, through separate files in a scratch directory and finally through the whole
 * simulation parser.
 */
#include "input/json/MeshParametersBinder.h"
#include "input/FileStreamInput.h"
#include "input/json/SimulationParser.h"

#include "InputFilesTestSupport.h"

#include <gtest/gtest.h>

using inputfilestest::failureOf;
using inputfilestest::object;
using inputfilestest::ScratchDirectory;

namespace {

// The identifier differs from the inline boundary's, so the two can be told apart once they share
// a list. Under this key electricTransfer is an array, whereas conditions use a plain object.
const char* const boundaryFile =
    R"({"electricTransfer": [{"potential": {"boundaries": [{"id": "fromFile", "dirichlet": {}}]}}]})";
// With a thickness of 1e-7 m, 1e6 S/m gives a sheet conductance of 0.1 S and so a sheet resistance
// of 1 / 0.1 = 10 ohm, the value the tests expect.
const char* const conditionsFile =
    R"({"electricTransfer": {"potential": {"conditions": [{"material": {"name": "grid", "type": "metalGridLine",
        "conductivity": {"value": 1e6, "unit": "S/m"}}}]}}})";

} // namespace

TEST(MeshParametersBinder, SourcesSettingsAndPathsRelativeToTheInputFile)
{
    // The directory and its contents are removed when dir goes out of scope, so it has to outlive
    // each parse that reads a file from it.
    ScratchDirectory dir;
    const auto input = dir.write("input.json", "{}");
    // One binder serves all four documents below. Each parse must start from fresh parameters, or
    // the last, empty document would still show settings from the earlier ones.
    input::json::MeshParametersBinder binder(input, 1, 1e-7);

    // The content of "generate" is not checked: the made-up key "anything" raises no error, and
    // the format comes out as Gmsh.
    const auto generated = binder.parse(object(R"({"generate": {"anything": 1}, "zPosition": 2})"));
    EXPECT_EQ(generated.meshSource, input::MeshSource::Generate);
    EXPECT_EQ(generated.meshFormatType, input::MeshFormatType::Gmsh);
    EXPECT_EQ(generated.zPosition, 2.0);

    const auto mesh = binder.parse(object(R"({
        "import": {"type": "salome_unv", "meshPath": "meshes/a.unv", "meshLengthUnit": "mm", "tagMappingPath": "/abs/tags"},
        "geometry": {"type": "predefinedgeom", "meshLengthUnit": "cm", "meshTool": "bamg", "hmin": 1, "hmax": 2.5,
                     "maxnodes": 800, "predefinedGeometryName": "stripes",
                     "predefinedGeometryParameters": ["x1=2", "x2=3"]}})"));
    // geometry follows import in the document and replaces what they share, so the source becomes
    // Geometry and the length unit goes from mm to cm. meshPath keeps the imported file because
    // this geometry names no geometryPath.
    EXPECT_EQ(mesh.meshSource, input::MeshSource::Geometry);
    EXPECT_EQ(mesh.meshFormatType, input::MeshFormatType::SalomeUnv); // what "import" set stays
    EXPECT_EQ(mesh.geometryFormatType, input::GeometryFormatType::PredefinedGeom);
    EXPECT_EQ(boost::filesystem::path(mesh.meshPath), dir.path / "meshes/a.unv");
    // An absolute path is kept as it is and not joined to the input file's directory.
    EXPECT_EQ(boost::filesystem::path(mesh.tagMappingPath), boost::filesystem::path("/abs/tags"));
    EXPECT_EQ(mesh.meshLengthUnit, "cm");
    EXPECT_EQ(mesh.meshTool, "bamg");
    EXPECT_EQ(mesh.hmin, 1.0);
    EXPECT_EQ(mesh.hmax, 2.5);
    EXPECT_EQ(mesh.maxnodes, 800);
    EXPECT_EQ(mesh.predefinedGeometryParameters, (std::vector<std::string>{"x1=2", "x2=3"}));

    const auto replaced = binder.parse(object(R"({"import": {"type": "gmsh", "meshPath": "a", "meshLengthUnit": "m"},
        "geometry": {"type": "dxf", "geometryPath": "b.dxf", "meshLengthUnit": "m", "meshTool": "netgen",
                     "hmin": 0, "hmax": 1, "maxnodes": 10}})"));
    // geometryPath lands in the same meshPath field, so b.dxf displaces the "a" that import had
    // set.
    EXPECT_EQ(boost::filesystem::path(replaced.meshPath), dir.path / "b.dxf");

    const auto empty = binder.parse(object("{}"));
    // Import is also the source when no source key is given, so the format None is what shows that
    // no import was read.
    EXPECT_EQ(empty.meshSource, input::MeshSource::Import);
    EXPECT_EQ(empty.meshFormatType, input::MeshFormatType::None);
}

TEST(MeshParametersBinder, ConditionFilesAndListsAppendToTheSameLists)
{
    ScratchDirectory dir;
    const auto input = dir.write("input.json", "{}");
    dir.write("bc/boundaries.json", boundaryFile);
    dir.write("conditions.json", conditionsFile);
    const auto mesh = input::json::MeshParametersBinder(input, 2, 1e-7).parse(object(R"({
        "boundaryDefinitionsList": {"electricTransfer": [{"potential": {"boundaries": [{"id": "inline", "dirichlet": {}}]}}]},
        "boundaryDefinitions": "bc/boundaries.json",
        "conditions": "conditions.json",
        "conditionsList": {"electricTransfer": {"potential": {"conditions": [{"output": {"name": "o", "type": "solutionLine-node"}}]}}},
        "meshRefinementParameters": {"meshRefinementIterations": 3, "meshRefinementFactor": 2}})"));
    EXPECT_EQ(boost::filesystem::path(mesh.boundaryDefinitionsPath), dir.path / "bc/boundaries.json");
    EXPECT_EQ(boost::filesystem::path(mesh.conditionsPath), dir.path / "conditions.json");
    const auto& c = mesh.conditionParameters;
    // Entries follow the document: the inline list stands before the file, so "inline" is entry 0
    // and "fromFile" entry 1. For conditions the file comes first. Neither source clears what the
    // other added.
    ASSERT_EQ(c.dirichlet.size(), 2u);
    EXPECT_EQ(c.dirichlet[0].base.identifier, "inline");
    EXPECT_EQ(c.dirichlet[1].base.identifier, "fromFile");
    EXPECT_EQ(c.dirichlet[1].base.meshIdentifier, 2);
    ASSERT_EQ(c.material.size(), 1u);
    EXPECT_NEAR(c.material[0].rSquare, 10.0, 1e-9); // with the electrode's thickness
    EXPECT_EQ(c.output.size(), 1u);
    EXPECT_EQ(mesh.meshRefinementParameters.meshRefinementIterations, 3);
}

TEST(MeshParametersBinder, FailuresCarryTheKeysOfEveryLevel)
{
    ScratchDirectory dir;
    const auto input = dir.write("input.json", "{}");
    dir.write("conditions.json", conditionsFile);
    // A geometry body without hmin. geometryPath is absent too and would sort before hmin, so the
    // message naming hmin shows that geometryPath is not a required key.
    const std::string geometry =
        R"("type": "dxf", "meshLengthUnit": "m", "meshTool": "netgen", "hmax": 1, "maxnodes": 10)";
    // Errors inside a referenced file arrive as a runtime_error that names the file, with the
    // inner key lines after the colon. The same kind of error in an inline list stays an
    // invalid_argument and starts with the list's own key.
    const struct {
        std::string document;
        // Thickness in metres handed to the binder. It is 0 in the one case where 1e6 * 0 = 0 must
        // make the material invalid.
        double thickness;
        std::string failure;
    } cases[] = {
        {R"({"mesh": {}})", 1e-7,
         "invalid_argument: unknown variable 'mesh', expected { boundaryDefinitions boundaryDefinitionsList conditions "
         "conditionsList generate geometry import meshRefinementParameters zPosition }"},
        {R"({"import": {"type": "gmsh", "meshLengthUnit": "m"}})", 1e-7,
         "invalid_argument: invalid 'import' object\nmissing object 'meshPath'"},
        {R"({"import": {"type": "gmsh", "path": "a"}})", 1e-7,
         "invalid_argument: invalid 'import' object\nunknown variable 'path', expected { meshLengthUnit meshPath "
         "tagMappingPath type }"},
        {R"({"import": {"type": "vtk", "meshPath": "a", "meshLengthUnit": "m"}})", 1e-7,
         "invalid_argument: invalid 'import' object\ninvalid 'type' object\ninvalid 'mesh format type' instance (vtk), "
         "valid instances are { gmsh salome_unv }"},
        {"{\"geometry\": {" + geometry + "}}", 1e-7,
         "invalid_argument: invalid 'geometry' object\nmissing object 'hmin'"},
        {"{\"geometry\": {" + geometry + R"(, "hmin": 0, "mesher": 1}})", 1e-7,
         "invalid_argument: invalid 'geometry' object\nunknown variable 'mesher', expected { geometryPath hmax hmin "
         "maxnodes meshLengthUnit meshTool predefinedGeometryName predefinedGeometryParameters type }"},
        {R"({"geometry": {"type": "step"}})", 1e-7,
         "invalid_argument: invalid 'geometry' object\ninvalid 'type' object\ninvalid 'geometry format type' instance "
         "(step), valid instances are { dxf predefinedgeom }"},
        {R"({"geometry": {"maxnodes": 5000.0}})", 1e-7, "runtime_error: get_value< integer > called on real Value"},
        {R"({"geometry": {"predefinedGeometryParameters": [1]}})", 1e-7,
         "runtime_error: get_value< string > called on integer Value"},
        {R"({"zPosition": 1, "zPosition": 2})", 1e-7,
         "invalid_argument: invalid 'zPosition' object\nduplicate object 'zPosition'"},
        {R"({"generate": []})", 1e-7, "runtime_error: get_value< Object > called on Array Value"},
        {R"({"boundaryDefinitions": "none.json"})", 1e-7,
         "runtime_error: failed to parse boundary definitions (" + (dir.path / "none.json").string() +
             ") : file could not be found (" + (dir.path / "none.json").string() + ")"},
        // a material's sheet resistance needs the electrode's thickness
        {R"({"conditions": "conditions.json"})", 0.0,
         "runtime_error: failed to parse conditions (" + (dir.path / "conditions.json").string() +
             ") : invalid 'electricTransfer' object\ninvalid 'potential' object\ninvalid 'conditions' object\n"
             "invalid 'material' object\ninvalid material condition 'grid', conductivity times electrode thickness "
             "must be > 0 (0)"},
        {R"({"boundaryDefinitionsList": {"electricTransfer": [{"potential": {}}]}})", 1e-7,
         "invalid_argument: invalid 'boundaryDefinitionsList' object\ninvalid 'electricTransfer' object\n"
         "invalid 'potential' object\nmissing object 'boundaries'"},
        {R"({"conditionsList": {"thermal": {}}})", 1e-7,
         "invalid_argument: invalid 'conditionsList' object\nunknown variable 'thermal', expected { electricTransfer "
         "thermalTransfer }"},
        {R"({"meshRefinementParameters": {"meshRefinementIterations": 1, "meshRefinementFactor": -2}})", 1e-7,
         "invalid_argument: invalid 'meshRefinementParameters' object\ninvalid 'meshRefinementFactor' (-2), must be > "
         "0"},
    };
    for (const auto& c : cases) {
        // The thickness is fixed at construction, so each case needs its own binder.
        input::json::MeshParametersBinder binder(input, 1, c.thickness);
        // failureOf returns an empty string when nothing is thrown, which matches no case in the
        // table, so an accepted document fails too.
        EXPECT_EQ(failureOf([&] { binder.parse(object(c.document)); }), c.failure) << c.document;
    }
}

TEST(MeshParametersBinder, MaterialSheetResistanceDoesNotDependOnWhereTheElectrodeThicknessStands)
{
    ScratchDirectory dir;
    // 100 nm is 1e-7 m, so the expected resistance is again 10 ohm.
    const std::string thickness = R"("thickness": {"value": 100, "unit": "nm"})";
    const std::string mesh = R"("mesh": {"generate": {}, "conditionsList": {"electricTransfer": {"potential":
        {"conditions": [{"material": {"name": "grid", "type": "metalGridLine",
                                      "conductivity": {"value": 1e6, "unit": "S/m"}}}]}}}})";
    const std::string timeIntegration = R"("timeIntegration": {"mode": "steadyState", "maxTimeSteps": 1,
        "oneStepTheta": {"theta": 1, "dt": {"value": 1, "unit": "s"}}})";
    // The same electrode is parsed with the thickness first and with the mesh first. In the second
    // order the conductivity is met before the thickness, so a resistance computed at once from an
    // unset thickness would be wrong or refused.
    for (const std::string& electrode : {thickness + ", " + mesh, mesh + ", " + thickness}) {
        input::FileStreamInput stream(
            dir.write("input.json", R"({"bottomElectrode": {)" + electrode + "}, " + timeIntegration + "}"));
        input::SimulationParameters parameters;
        input::json::SimulationParser().parse(stream, parameters);
        // at(0) throws if no material was read, which fails the test instead of reading past the
        // end of the list.
        const auto& material = parameters.bottomElectrode.mesh.conditionParameters.material.at(0);
        EXPECT_NEAR(material.rSquare, 10.0, 1e-9) << electrode;
        EXPECT_EQ(material.rSquareUnit, "ohm");
        // The document gives no mesh identifier; the 2 is what the simulation parser assigns to
        // the bottom electrode's mesh.
        EXPECT_EQ(material.base.meshIdentifier, 2);
    }
}
