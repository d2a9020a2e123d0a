/*
 * Covers turning JSON boundary definitions into condition records. A document is walked from the
 * transfer type through the solution quantity and the boundaries list to single entries, and each
 * valid entry is appended to the dirichlet, neumann or robin list of the caller's
 * ConditionParameters. The parser is built with a mesh number, which is stamped on the records,
 * and the input file's path, which locates table files. Failures are compared as exception type
 * plus full text, first for parsed objects and then for whole files, where the file name is added.
 */
#include "input/json/BoundaryDefinitionsParser.h"
#include "model/Vocabulary.h"

#include "InputFilesTestSupport.h"

#include <gtest/gtest.h>

using inputfilestest::failureOf;
using inputfilestest::object;
using inputfilestest::ScratchDirectory;

namespace {

// One electric potential entry list around the given entries.
std::string underPotential(const std::string& entries)
{
    // The entries are pasted in as they stand, so callers pass complete JSON objects, separated by
    // commas if there are several.
    return R"({"electricTransfer": [{"potential": {"boundaries": [)" + entries + "]}}]}";
}

} // namespace

TEST(BoundaryDefinitionsParser, EntriesBecomeRecordsInDocumentOrderWithValuesAsWritten)
{
    ScratchDirectory dir;
    // What counts is where this file lies, since table names are resolved against its directory.
    const auto input = dir.write("input.json", "{}");
    // The rows have x in the order 0, 2, 1. The parser must sort them by x and move y along, which
    // gives x 0, 1, 2 and y 1, 2, 3.
    dir.write("tables/robin.csv", "0,1\n2,3\n1,2\n");
    input::ConditionParameters conditions;
    input::json::BoundaryDefinitionsParser parser(2, input);
    parser.parseObject(object(R"({
        "thermalTransfer": [{"temperature": {"boundaries": [
            {"id": "hot", "dirichlet": {"temperature": {"value": 300, "unit": "K"}}}]}}],
        "electricTransfer": [{"potential": {"boundaries": [
            {"id": "anode", "priority": -2, "geomtype": "line", "dirichlet": {"potential": {"value": 500, "unit": "mV"}}},
            {"id": "flux", "neumann": {"current": {"scalar": {"value": 5, "unit": "A/m"}}}},
            {"id": "vec", "neumann": {"fluxType": "total-flux", "heatFluxDensity": {"vector": {"x": 1, "y": 2, "unit": "W/m"}}}},
            {"id": "lin", "geomtype": "vertex", "robin": {"type": "linear", "fluxType": "flux-per-area",
                "stackThickness": {"value": 100, "unit": "nm"},
                "linearParameters": {"a": {"value": 2, "unit": "S"}, "b": {"value": 3, "unit": "A"}},
                "expressionParameters": {"expression": "u", "solutionParamName": "u"}}},
            {"id": "tab", "robin": {"type": "tabular", "fluxType": "total-flux",
                "tabularValues": {"tabularValuesFile": "tables/robin.csv", "xUnit": "V", "yUnit": "A"}}},
            {"id": "diode", "robin": {"type": "diode", "fluxType": "flux-per-length", "linearParameters":
                {"a": {"value": 2, "unit": "S"}, "b": {"value": 3, "unit": "A"}}}},
            {"id": "expr", "robin": {"type": "expression", "fluxType": "total-flux", "expressionParameters":
                {"expression": "k*u", "solutionParamName": "u", "parameters": [{"parametername": "k", "value": 2},
                 {"parametername": "m", "value": 1.5, "unit": "V"}]}}}
        ]}}]})"),
                       conditions);

    // The eight entries split by kind into 2, 2 and 4 records, and each list keeps document order.
    // "hot" comes first because thermalTransfer is written before electricTransfer.
    ASSERT_EQ(conditions.dirichlet.size(), 2u);
    EXPECT_EQ(conditions.dirichlet[0].base.identifier, "hot");
    EXPECT_EQ(conditions.dirichlet[0].base.pdeType, model::PdeType::ThermalTransfer);
    EXPECT_EQ(conditions.dirichlet[0].base.solutionQuantity, model::SolutionQuantity::Temperature);
    const auto& anode = conditions.dirichlet[1];
    // The mesh number comes from the parser's constructor, not from the document.
    EXPECT_EQ(anode.base.meshIdentifier, 2);
    EXPECT_EQ(anode.geomtype, model::BoundaryGeomType::Line);
    EXPECT_EQ(anode.priority, -2);
    EXPECT_NEAR(anode.value, 500.0, 1e-9); // kept in mV, not 0.5
    EXPECT_EQ(anode.unit, "mV");

    ASSERT_EQ(conditions.neumann.size(), 2u);
    // A scalar becomes a list of one value and a vector a list of its components in x, y order, so
    // the length tells the two apart.
    EXPECT_EQ(conditions.neumann[0].values, std::vector<double>{5.0});
    EXPECT_EQ(conditions.neumann[0].unit, "A/m");
    // The "flux" entry names no fluxType, so this is the default.
    EXPECT_EQ(conditions.neumann[0].fluxType, input::RobinBCFluxType::FluxPerLength);
    EXPECT_EQ(conditions.neumann[1].values, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(conditions.neumann[1].fluxType, input::RobinBCFluxType::TotalFlux);

    ASSERT_EQ(conditions.robin.size(), 4u);
    const auto& lin = conditions.robin[0];
    EXPECT_EQ(lin.geomtype, model::BoundaryGeomType::Vertex);
    EXPECT_EQ(lin.fluxType, input::RobinBCFluxType::FluxPerArea);
    // Unlike the plain value of a dirichlet record, the thickness is a quantity that converts on
    // request: 100 nm reads as 1e-7 in SI while its unit stays nm.
    EXPECT_DOUBLE_EQ(lin.stackThickness.getValueSI(), 1e-7);
    EXPECT_EQ(lin.stackThickness.getUnit(), "nm");
    EXPECT_EQ(lin.linearParameters.a, 2.0);
    EXPECT_EQ(lin.linearParameters.bUnit, "A");
    EXPECT_TRUE(lin.expressionParameters.expression.empty()); // only the chosen function's part travels
    const auto& tab = conditions.robin[1];
    // The record holds the path already joined to the input file's directory, not the relative
    // name from the document.
    EXPECT_EQ(tab.tabularValues.tabularValuesFile, (dir.path / "tables/robin.csv").string());
    EXPECT_EQ(tab.tabularValues.xValues, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(tab.tabularValues.yValues, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(tab.tabularValues.yUnit, "A");
    const auto& diode = conditions.robin[2];
    EXPECT_EQ(diode.type, input::RobinBCFunctionType::Diode);
    // The entry does give a = 2, but its type is diode, so the linear part is dropped and a keeps
    // its default of 0.
    EXPECT_EQ(diode.linearParameters.a, 0.0);
    // Without a diodeModelParameters object the defaults stand. An empty object is refused
    // instead, as the table in the next test shows.
    EXPECT_EQ(diode.diodeModelParameters.idealityFactor, 1.0);
    const auto& expr = conditions.robin[3].expressionParameters;
    EXPECT_EQ(expr.expression, "k*u");
    ASSERT_EQ(expr.parameters.size(), 2u);
    // The unit of an expression parameter is optional, and leaving it out gives an empty string.
    EXPECT_EQ(expr.parameters[0].unit, "");
    EXPECT_EQ(expr.parameters[1].value, 1.5);
}

TEST(BoundaryDefinitionsParser, RefusesBadEntriesWithTheWrapperChainOfEveryLevel)
{
    ScratchDirectory dir;
    const auto input = dir.write("input.json", "{}");
    // One file has a column too many and one has a short second row. The third is well formed but
    // lies in a subdirectory, so its bare name must not be found.
    dir.write("three.csv", "1,2,3\n");
    dir.write("ragged.csv", "1,2\n3\n");
    dir.write("sub/next.csv", "1,2\n");
    // Each level adds its own line in front as the error travels outwards, so the outermost object
    // comes first. In the table below only invalid_argument failures carry these lines;
    // logic_error and runtime_error arrive with their bare text.
    const std::string chain = "invalid_argument: invalid 'electricTransfer' object\ninvalid 'potential' "
                              "object\ninvalid 'boundaries' object\n";
    // Errors about a CSV file pass three more levels, down to the key that names the file.
    const std::string robinTabular = chain + "invalid 'robin' object\ninvalid 'tabularValues' object\n"
                                             "invalid 'tabularValuesFile' object\n";
    // These three fragments have no outer braces, so a row can put two or three of them into one
    // entry and provoke the multiple types error.
    const std::string dirichlet = R"("dirichlet": {"potential": {"value": 1, "unit": "V"}})";
    const std::string neumann = R"("neumann": {"current": {"scalar": {"value": 1, "unit": "A/m"}}})";
    const std::string robin = R"("robin": {"type": "linear", "fluxType": "total-flux"})";
    // Builds an entry that is complete except for the file name, so a failure can only come from
    // the CSV file.
    const auto tabular = [](const std::string& file) {
        return R"({"id": "t", "robin": {"type": "tabular", "fluxType": "total-flux", "tabularValues":
                  {"tabularValuesFile": ")" +
               file + R"(", "xUnit": "V", "yUnit": "A"}}})";
    };
    // Several rows pin behaviour that is easy to lose. The kinds in a multiple types error are
    // listed in fixed order, even when robin is written first. The id is named although it follows
    // the kind objects, as for 'b'. A priority of 2.5 is refused rather than truncated. Parts of a
    // robin function that was not chosen are still checked for unknown keys, although their values
    // are not kept.
    const struct {
        std::string document;
        // Begins with the exception type, so a changed type fails the comparison even if the text
        // stays the same.
        std::string failure;
    } cases[] = {
        {R"({"electric": []})",
         "invalid_argument: unknown variable 'electric', expected { electricTransfer thermalTransfer }"},
        {R"({"electricTransfer": [{"voltage": {}}]})", "invalid_argument: invalid 'electricTransfer' object\nunknown "
                                                       "variable 'voltage', expected { potential temperature }"},
        {R"({"electricTransfer": [{"potential": {}}]})", "invalid_argument: invalid 'electricTransfer' object\ninvalid "
                                                         "'potential' object\nmissing object 'boundaries'"},
        {R"({"electricTransfer": {}})", "runtime_error: get_value< Array > called on Object Value"},
        {underPotential(R"({"id": "a", "kind": 1})"),
         chain + "unknown variable 'kind', expected { dirichlet geomtype id neumann priority robin }"},
        {underPotential("{" + dirichlet + "}"), chain + "missing object 'id'"},
        {underPotential(R"({"id": "a"})"),
         "logic_error: missing boundary condition object, expected {dirichlet, neumann}"},
        {underPotential(R"({"id": "a", "priority": 2.5, )" + dirichlet + "}"),
         "runtime_error: get_value< integer > called on real Value"},
        {underPotential(R"({"id": "a", "geomtype": "edge", )" + dirichlet + "}"),
         chain + "invalid 'geomtype' object\ninvalid 'boundary geometry type' instance (edge), valid instances are "
                 "{ line surface vertex }"},
        // one entry, one kind: a second kind object is refused, naming the boundary
        {underPotential(R"({"id": "a", )" + neumann + ", " + dirichlet + "}"),
         "logic_error: boundary condition 'a' holds multiple types (dirichlet and neumann)"},
        {underPotential(R"({)" + robin + ", " + dirichlet + R"(, "id": "b"})"),
         "logic_error: boundary condition 'b' holds multiple types (dirichlet and robin)"},
        {underPotential(R"({"id": "c", )" + robin + ", " + neumann + "}"),
         "logic_error: boundary condition 'c' holds multiple types (neumann and robin)"},
        {underPotential(R"({"id": "d", )" + robin + ", " + neumann + ", " + dirichlet + "}"),
         "logic_error: boundary condition 'd' holds multiple types (dirichlet, neumann and robin)"},
        {underPotential(R"({"id": "a", "dirichlet": {"potential": {"value": 1, "unit": "volt"}}})"),
         chain + "invalid 'dirichlet' object\ninvalid 'potential' object\ninvalid unit, can use: { V mV }"},
        {underPotential(R"({"id": "a", "neumann": {"current": {}}})"),
         "logic_error: missing 'vector' or 'scalar' object"},
        {underPotential(R"({"id": "a", "neumann": {"current": {"scalar": {"value": 1, "unit": "A"},
                                                   "vector": {"x": 1, "y": 1, "unit": "A"}}}})"),
         "logic_error: 'vector' and 'scalar' objects are exclusive"},
        {underPotential(R"({"id": "a", "neumann": {"current": {"vector": {"x": 1, "unit": "A"}}}})"),
         chain + "invalid 'neumann' object\ninvalid 'current' object\ninvalid 'vector' object\nmissing object 'y'"},
        {underPotential(R"({"id": "a", "neumann": {"fluxType": "per-area"}})"),
         chain + "invalid 'neumann' object\ninvalid 'fluxType' object\ninvalid 'robin bc flux type' instance "
                 "(per-area), valid instances are { flux-per-area flux-per-length total-flux }"},
        {underPotential(R"({"id": "a", "robin": {}})"), chain + "invalid 'robin' object\nmissing object 'fluxType'"},
        {underPotential(R"({"id": "a", "robin": {"type": "spline", "fluxType": "total-flux"}})"),
         chain + "invalid 'robin' object\ninvalid 'type' object\ninvalid 'robin bc function type' instance (spline), "
                 "valid instances are { diode expression linear tabular }"},
        {underPotential(
             R"({"id": "a", "robin": {"type": "diode", "fluxType": "total-flux", "diodeModelParameters": {}}})"),
         chain +
             "invalid 'robin' object\ninvalid 'diodeModelParameters' object\nmissing object 'darkSaturationCurrent'"},
        {underPotential(
             R"({"id": "a", "robin": {"type": "linear", "fluxType": "total-flux", "tabularValues": {"x": 1}}})"),
         chain + "invalid 'robin' object\ninvalid 'tabularValues' object\nunknown variable 'x', expected { "
                 "tabularValuesFile xUnit yUnit }"},
        {underPotential(tabular("three.csv")), robinTabular + "CSV file must have two columns"},
        {underPotential(tabular("ragged.csv")), robinTabular + "Not equal amount of values in columns of CSV file"},
        // names are taken from the input file's directory, not from any other file's
        {underPotential(tabular("next.csv")), robinTabular + "Could not open CSV file"},
    };
    for (const auto& c : cases) {
        // Each row gets its own conditions and parser, so no state passes from one failure to the
        // next. The document is printed on a mismatch because the rows have no names.
        input::ConditionParameters conditions;
        input::json::BoundaryDefinitionsParser parser(1, input);
        EXPECT_EQ(failureOf([&] { parser.parseObject(object(c.document), conditions); }), c.failure) << c.document;
    }
}

TEST(BoundaryDefinitionsParser, EmptyLevelsAddNothingAndTwoReadsAppend)
{
    input::ConditionParameters conditions;
    // No file of this name is created. Parsing still works because none of the entries names a
    // table.
    input::json::BoundaryDefinitionsParser parser(1, "input.json");
    parser.parseObject(object(R"({})"), conditions);
    // An empty boundaries list is valid, whereas leaving the key out is an error. The potential
    // under thermalTransfer also passes, so the parser does not match quantities to transfer
    // types.
    parser.parseObject(object(R"({"electricTransfer": [], "thermalTransfer": [{"potential": {"boundaries": []}}]})"),
                       conditions);
    EXPECT_TRUE(conditions.dirichlet.empty() && conditions.neumann.empty() && conditions.robin.empty());
    const std::string same = underPotential(R"({"id": "a", "dirichlet": {}})");
    // Both reads go into the same object and give two records with the id "a". The parser neither
    // clears earlier records nor refuses duplicate ids, so a caller who wants a fresh result must
    // reset the object first.
    parser.parseObject(object(same), conditions);
    parser.parseObject(object(same), conditions);
    ASSERT_EQ(conditions.dirichlet.size(), 2u);
    EXPECT_EQ(conditions.dirichlet[0].unit, ""); // an empty object is left to the validation
}

TEST(BoundaryDefinitionsParser, FileFailuresNameTheFile)
{
    ScratchDirectory dir;
    const auto input = dir.write("input.json", "{}");
    const auto missing = dir.path / "none.json";
    // The same unknown key is refused through parseObject above, which allows the two forms of the
    // error to be compared.
    const auto bad = dir.write("bad.json", underPotential(R"({"id": "a", "kind": 1})"));
    const auto malformed = dir.write("malformed.json", "{\"electricTransfer\": [");
    const auto good = dir.write("good.json", underPotential(R"({"id": "a", "dirichlet": {}})"));
    input::ConditionParameters conditions;
    input::json::BoundaryDefinitionsParser parser(1, input);

    // The path appears twice, once in the prefix that names the definitions file and once in the
    // inner message about the lookup.
    EXPECT_EQ(failureOf([&] { parser.parseFile(missing, conditions); }),
              "runtime_error: failed to parse boundary definitions (" + missing.string() +
                  ") : file could not be found (" + missing.string() + ")");
    // Through parseObject this entry throws invalid_argument. Through parseFile it arrives as
    // runtime_error, with the file name in front and the lines of all levels kept.
    EXPECT_EQ(failureOf([&] { parser.parseFile(bad, conditions); }),
              "runtime_error: failed to parse boundary definitions (" + bad.string() +
                  ") : invalid 'electricTransfer' object\ninvalid 'potential' object\ninvalid 'boundaries' object\n"
                  "unknown variable 'kind', expected { dirichlet geomtype id neumann priority robin }");
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // prefix up to the line number and leaves the rest of the JSON error open.
    EXPECT_EQ(failureOf([&] { parser.parseFile(malformed, conditions); })
                  .rfind("runtime_error: failed to parse boundary definitions (" + malformed.string() +
                             ") : error parsing json, line 1",
                         0),
              0u);
    // The failed reads above used the same object. Resetting it makes the count of 1 depend on the
    // good file alone.
    conditions = {};
    parser.parseFile(good, conditions);
    EXPECT_EQ(conditions.dirichlet.size(), 1u);
}
