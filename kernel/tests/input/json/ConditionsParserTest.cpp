/*
 * Feeds condition documents to ConditionsParser and checks the records it appends to a
 * ConditionParameters object, or the exact text of the failure. Small helpers build the nested
 * JSON, so that a test spells out just the entry it cares about. The mesh identifier and the
 * electrode thickness come from the parser's constructor; the thickness matters where a sheet
 * resistance is computed from a conductivity. Parsing from a file is tested last, through the path
 * that its errors put in front.
 */
#include "input/json/ConditionsParser.h"
#include "model/Vocabulary.h"

#include "InputFilesTestSupport.h"

#include <gtest/gtest.h>

using inputfilestest::failureOf;
using inputfilestest::object;
using inputfilestest::ScratchDirectory;

namespace {

// Wraps condition entries in the objects the parser expects around them, under 'potential' for
// either equation. The entries are pasted in as raw JSON, so several of them need commas in
// between.
std::string under(const std::string& pde, const std::string& entries)
{
    return R"({")" + pde + R"(": {"potential": {"conditions": [)" + entries + "]}}}";
}

// Builds one material entry named 'grid'. Extra members go in right after the type, so a non-empty
// text must start with a comma. A second 'type' passed this way makes the duplicate-key case.
std::string material(const std::string& members)
{
    return R"({"material": {"name": "grid", "type": "metalGridLine")" + members + "}}";
}

// Parses a single material condition and returns its record by value, so it outlives the local
// conditions. at(0) throws std::out_of_range if the parser stored none. The default thickness of
// 1e-7 m is the 100 nm behind the expected sheet resistances.
input::MaterialConditionParameters readMaterial(const std::string& pde, const std::string& members,
                                                double thickness = 1e-7)
{
    input::ConditionParameters conditions;
    input::json::ConditionsParser(1, thickness).parseObject(object(under(pde, material(members))), conditions);
    return conditions.material.at(0);
}

} // namespace

TEST(ConditionsParser, EntriesAppendCouplingMaterialAndOutputRecordsInOrder)
{
    input::ConditionParameters conditions;
    // The 2 is the mesh identifier expected in the records below; the JSON does not contain it.
    input::json::ConditionsParser parser(2, 1e-7);
    // thermalTransfer is written first, so 'probe' must land at output[0], before 'line'. The
    // electric list then adds one output, two couplings and one material; its last entry, an empty
    // object, adds nothing.
    parser.parseObject(object(R"({"thermalTransfer": {"temperature": {"conditions": [
            {"output": {"name": "probe", "type": "solutionVertex-node"}}]}},
        "electricTransfer": {"potential": {"conditions": [
            {"output": {"name": "line", "type": "solutionLine-node"},
             "coupling": {"name": "via", "type": "cellInterConnection", "conductivity": {"value": 2e3, "unit": "S/m"}},
             "material": {"name": "grid", "type": "metalGridSurface"}},
            {"coupling": {"name": "gap", "type": "noCoupling"}},
            {}]}}})"),
                       conditions);
    ASSERT_EQ(conditions.output.size(), 2u);
    EXPECT_EQ(conditions.output[0].base.identifier, "probe");
    EXPECT_EQ(conditions.output[0].base.pdeType, model::PdeType::ThermalTransfer);
    EXPECT_EQ(conditions.output[0].type, input::OutputConditionType::SolutionVertexNode);
    EXPECT_EQ(conditions.output[1].type, input::OutputConditionType::SolutionLineNode);
    ASSERT_EQ(conditions.coupling.size(), 2u);
    EXPECT_EQ(conditions.coupling[0].base.meshIdentifier, 2);
    EXPECT_EQ(conditions.coupling[0].type, input::CouplingConditionType::CellInterConnection);
    EXPECT_DOUBLE_EQ(conditions.coupling[0].conductivity, 2e3);
    EXPECT_EQ(conditions.coupling[1].conductivity, 0.0); // left to the validation
    EXPECT_EQ(conditions.coupling[1].conductivityUnit, "S/m");
    ASSERT_EQ(conditions.material.size(), 1u);
    // The entry gives neither rSquare nor conductivity, so this is the value a record has when
    // nothing sets it.
    EXPECT_EQ(conditions.material[0].rSquare, 1.0);
    EXPECT_EQ(conditions.material[0].rSquareUnit, "");
    EXPECT_TRUE(conditions.dirichlet.empty());
}

TEST(ConditionsParser, SheetResistanceOfAMaterial)
{
    // Both texts lead to the number 10, but in different units: 1e6 S/m times 1e-7 m is 0.1 S,
    // whose inverse is 10 ohm, while the rSquare is 10 mohm. The unit check is therefore what
    // tells which of the two was used.
    const std::string sigma = R"(, "conductivity": {"value": 1e6, "unit": "S/m"})";
    const std::string mohm = R"(, "rSquare": {"value": 10, "unit": "mohm"})";
    // In the thermal row with just a conductivity no sheet resistance is computed: the value is 0,
    // and the unit is still the thermal one.
    const struct {
        std::string pde;
        std::string members;
        double rSquare;
        std::string unit;
    } cases[] = {
        {"electricTransfer", mohm, 10.0, "mohm"},         // kept as written
        {"electricTransfer", sigma, 10.0, "ohm"},         // 1 / (1e6 S/m * 100 nm)
        {"electricTransfer", sigma + mohm, 10.0, "mohm"}, // rSquare wins in either order
        {"electricTransfer", mohm + sigma, 10.0, "mohm"},
        {"thermalTransfer", sigma, 0.0, "K/(W*sq)"},
        {"thermalTransfer", R"x(, "rSquare": {"value": 4, "unit": "K/(W*sq)"})x", 4.0, "K/(W*sq)"},
    };
    for (const auto& c : cases) {
        const auto record = readMaterial(c.pde, c.members);
        // The tolerance is relative, 1e-8 for an expected 10. It becomes zero for the row that
        // expects 0, so that value must match exactly.
        EXPECT_NEAR(record.rSquare, c.rSquare, 1e-9 * c.rSquare) << c.pde << c.members;
        EXPECT_EQ(record.rSquareUnit, c.unit) << c.pde << c.members;
    }
}

TEST(ConditionsParser, RefusesBadConditionsWithTheWrapperChainOfEveryLevel)
{
    // Each level of nesting puts one line in front of the inner message, outermost first. This
    // text fits electricTransfer only, so the thermal row spells out its own chain.
    const std::string chain = "invalid_argument: invalid 'electricTransfer' object\ninvalid 'potential' object\n"
                              "invalid 'conditions' object\n";
    const std::string e = "electricTransfer";
    // Values of the wrong JSON kind, such as an object in place of the conditions array, come out
    // as runtime_error without the chain. The last four rows vary the product with the thickness:
    // 1e6 * 0 is 0, -1 * 1e-7 is negative, 1e300 * 1e300 overflows to infinity, and 1e-300 * 1e-10
    // gives 1e-310, whose inverse exceeds the largest double.
    const struct {
        std::string document;
        double thickness;
        std::string failure;
    } cases[] = {
        {R"({"electric": {}})", 1e-7,
         "invalid_argument: unknown variable 'electric', expected { electricTransfer thermalTransfer }"},
        {R"({"electricTransfer": {"potential": {}}})", 1e-7,
         "invalid_argument: invalid 'electricTransfer' object\ninvalid 'potential' object\nmissing object "
         "'conditions'"},
        {R"({"electricTransfer": {"potential": {"conditions": {}}}})", 1e-7,
         "runtime_error: get_value< Array > called on Object Value"},
        {under(e, R"({"shunt": {}})"), 1e-7, chain + "unknown variable 'shunt', expected { coupling material output }"},
        {under(e, R"({"coupling": {"name": "a"}})"), 1e-7, chain + "invalid 'coupling' object\nmissing object 'type'"},
        // a missing name is found before the type is looked up
        {under(e, R"({"coupling": {"type": "bridge"}})"), 1e-7,
         chain + "invalid 'coupling' object\nmissing object 'name'"},
        {under(e, R"({"coupling": {"name": "a", "type": "bridge"}})"), 1e-7,
         chain + "invalid 'coupling' object\ninvalid 'coupling condition type' instance (bridge), valid instances are "
                 "{ cellInterConnection noCoupling shunt }"},
        {under(e, R"({"coupling": {"name": "a", "type": "shunt", "conductivity": {"value": 1, "unit": "S/cm"}}})"),
         1e-7, chain + "invalid 'coupling' object\ninvalid 'conductivity' object\ninvalid unit, can use: { S/m }"},
        {under(e, material(R"(, "type": "x")")), 1e-7,
         chain + "invalid 'material' object\ninvalid 'type' object\nduplicate object 'type'"},
        {under(e, R"({"material": {"name": "g", "type": "metalGrid"}})"), 1e-7,
         chain + "invalid 'material' object\ninvalid 'material condition type' instance (metalGrid), valid instances "
                 "are { metalGridLine metalGridSurface }"},
        {under(e, material(R"x(, "rSquare": {"value": 1, "unit": "K/(W*sq)"})x")), 1e-7,
         chain + "invalid 'material' object\ninvalid 'rSquare' object\ninvalid unit, can use: { Kohm Mohm mohm nohm "
                 "ohm uohm }"},
        {under("thermalTransfer", material(R"(, "rSquare": {"value": 1, "unit": "ohm"})")), 1e-7,
         "invalid_argument: invalid 'thermalTransfer' object\ninvalid 'potential' object\ninvalid 'conditions' "
         "object\ninvalid 'material' object\ninvalid 'rSquare' object\ninvalid unit, can use: { K/(W*sq) }"},
        {under(e, R"({"output": {"name": "o", "type": "solutionLine"}})"), 1e-7,
         chain + "invalid 'output' object\ninvalid 'output condition type' instance (solutionLine), valid instances "
                 "are { solutionLine-node solutionVertex-node }"},
        {under(e, R"({"output": {"name": 3, "type": "solutionLine-node"}})"), 1e-7,
         "runtime_error: get_value< string > called on integer Value"},
        // a sheet resistance from a conductivity needs a positive, finite product with the thickness
        {under(e, material(R"(, "conductivity": {"value": 1e6, "unit": "S/m"})")), 0.0,
         chain + "invalid 'material' object\ninvalid material condition 'grid', conductivity times electrode "
                 "thickness must be > 0 (0)"},
        {under(e, material(R"(, "conductivity": {"value": -1, "unit": "S/m"})")), 1e-7,
         chain + "invalid 'material' object\ninvalid material condition 'grid', conductivity times electrode "
                 "thickness must be > 0 (-1e-07)"},
        {under(e, material(R"(, "conductivity": {"value": 1e300, "unit": "S/m"})")), 1e300,
         chain + "invalid 'material' object\ninvalid material condition 'grid', conductivity times electrode "
                 "thickness must be > 0 (inf)"},
        // positive and finite, but its inverse is not
        {under(e, material(R"(, "conductivity": {"value": 1e-300, "unit": "S/m"})")), 1e-10,
         chain + "invalid 'material' object\ninvalid material condition 'grid', conductivity times electrode "
                 "thickness (1e-310) is too small for a finite sheet resistance"},
    };
    for (const auto& c : cases) {
        // Fresh conditions and a fresh parser for each row keep anything a failed parse leaves
        // behind out of the next one.
        input::ConditionParameters conditions;
        input::json::ConditionsParser parser(1, c.thickness);
        EXPECT_EQ(failureOf([&] { parser.parseObject(object(c.document), conditions); }), c.failure) << c.document;
    }
}

TEST(ConditionsParser, FileFailuresNameTheFile)
{
    ScratchDirectory dir;
    const auto missing = dir.path / "none.json";
    const auto bad = dir.write("bad.json", under("electricTransfer", R"({"coupling": {"name": "a"}})"));
    const auto notObject = dir.write("array.json", "[]");
    input::ConditionParameters conditions;
    input::json::ConditionsParser parser(1, 1e-7);
    EXPECT_EQ(failureOf([&] { parser.parseFile(missing, conditions); }),
              "runtime_error: failed to parse conditions (" + missing.string() + ") : file could not be found (" +
                  missing.string() + ")");
    // parseFile reports a runtime_error that starts with the path, where parseObject gives
    // invalid_argument for the same document. The chain of object lines is kept after the path.
    EXPECT_EQ(failureOf([&] { parser.parseFile(bad, conditions); }),
              "runtime_error: failed to parse conditions (" + bad.string() +
                  ") : invalid 'electricTransfer' object\ninvalid 'potential' object\ninvalid 'conditions' "
                  "object\ninvalid 'coupling' object\nmissing object 'type'");
    EXPECT_EQ(failureOf([&] { parser.parseFile(notObject, conditions); }),
              "runtime_error: failed to parse conditions (" + notObject.string() +
                  ") : get_value< Object > called on Array Value");
}
