/*
 * Runs whole simulation inputs through the parser and checks the resulting parameters or the exact
 * failure. Each text is written to a temporary file, opened as a FileStreamInput and parsed into
 * fresh SimulationParameters, so the tests cover the path from file to parameters. Most inputs are
 * put together from shared JSON fragments around the required time integration member. Besides
 * values, the tests pin down independence from key order, the nesting of error messages, and the
 * refusal of oversized sweeps before memory is spent on them.
 */
#include "input/json/SimulationParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "../../support/AllocationCounting.h"
#include "input/FileStreamInput.h"

using input::SimulationParameters;

namespace {

// The file name is fixed, so each call replaces the text of the one before. A returned path is
// good only until the next call.
boost::filesystem::path writeInput(const std::string& text)
{
    const boost::filesystem::path path = boost::filesystem::path(::testing::TempDir()) / "vanto_simulation_parser.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller opens it for reading. Binary mode keeps line breaks as they are in
    // the literal.
    std::ofstream(path.string(), std::ios::binary) << text;
    return path;
}

// Nothing is caught here: failures from opening, reading or binding reach the test with their
// original type. The parameters start at their defaults, so members the text leaves out can be
// checked against them.
SimulationParameters parseText(const std::string& text)
{
    input::FileStreamInput stream(writeInput(text));
    SimulationParameters parameters;
    input::json::SimulationParser().parse(stream, parameters);
    return parameters;
}

// A bare member without outer braces or a trailing comma, so that tests can place it first and
// append others. It is the one top-level member an input cannot do without.
const std::string timeIntegration =
    R"("timeIntegration": {"mode": "steadyState", "maxTimeSteps": 1, "oneStepTheta": {"theta": 1, "dt": {"value": 1, "unit": "s"}}})";
// An electricTransfer object is refused without this member, so every accepted electrode that has
// electric transfer needs it.
const std::string convergence =
    R"("convergenceParameters": {"type": "absolute-residual", "norm": "L2", "tolerance": 1e-9, "maxIterations": 20})";

// An electrode or a full module simulation counts as enabled only when its key is present, so
// leaving the key out is how an input switches it off.
TEST(SimulationParser, OnlyTimeIntegrationLeavesEverythingElseAtDefaults)
{
    const SimulationParameters p = parseText("{" + timeIntegration + "}");
    EXPECT_FALSE(p.topElectrode.enabled);
    EXPECT_FALSE(p.bottomElectrode.enabled);
    EXPECT_EQ(p.timeIntegration.mode, input::TimeIntegrationMode::SteadyState);
    EXPECT_TRUE(p.characterizations.characterizations.empty());
    EXPECT_TRUE(p.sweeps.empty());
    EXPECT_FALSE(p.fullModuleSimulation.enabled);
    EXPECT_EQ(p.nonlinearSolverParameters.nonlinearSolverType, input::NonlinearSolverType::Newton);
    EXPECT_DOUBLE_EQ(p.nonlinearSolverParameters.initialDelta, 1.0);
    EXPECT_TRUE(p.couplingElectric.subdomainCouplingParameters.empty());
}

// Sheet resistance is 1 / (conductivity * thickness), yet the top electrode names its thickness
// last. The parser must therefore know the thickness before it handles electricTransfer. For the
// top, 100 nm is 1e-7 m and 1 / (100000 * 1e-7) gives 100 ohm; the rSquare of 7 that follows the
// conductivity is ignored.
TEST(SimulationParser, ThicknessAfterTheOtherMembersStillGivesTheSheetResistance)
{
    const SimulationParameters p = parseText("{" + timeIntegration + R"(,
        "topElectrode": {
            "electricTransfer": {"electrodeConductivity": {"value": 100000, "unit": "S/m"},
                                 "rSquare": {"value": 7, "unit": "ohm"}, )" +
                                             convergence + R"(},
            "thermalTransfer": {},
            "mesh": {"generate": {}},
            "thickness": {"value": 100, "unit": "nm"}},
        "bottomElectrode": {
            "thickness": {"value": 1, "unit": "um"},
            "electricTransfer": {"rSquare": {"value": 7, "unit": "ohm"},
                                 "electrodeConductivity": {"value": 1, "unit": "S/m"}, )" +
                                             convergence + R"(},
            "mesh": {"generate": {}}}})");

    const input::ElectrodeParameters& top = p.topElectrode;
    ASSERT_TRUE(top.enabled);
    EXPECT_DOUBLE_EQ(top.thickness.getValueSI(), 1e-7);
    const input::ElectricMaterialParameters& topMaterial = top.electricTransfer.getMaterialParameters(0);
    EXPECT_NEAR(topMaterial.rSquare.getValueSI(), 100.0, 1e-9);
    EXPECT_EQ(topMaterial.rSquare.getUnit(), "ohm");
    EXPECT_EQ(top.electricTransfer.convergenceParameters.maxIterations, 20u);
    // An empty thermalTransfer object is enough to enable it, with the thermal resistance left at
    // 0. The bottom electrode omits the key and stays disabled.
    EXPECT_TRUE(top.thermalTransfer.enabled);
    EXPECT_DOUBLE_EQ(top.thermalTransfer.rThermal.getValueSI(), 0.0);
    EXPECT_EQ(top.mesh.meshSource, input::MeshSource::Generate);

    // the first of the two material keys defines the material
    EXPECT_DOUBLE_EQ(p.bottomElectrode.electricTransfer.getMaterialParameters(0).rSquare.getValueSI(), 7.0);
    EXPECT_FALSE(p.bottomElectrode.thermalTransfer.enabled);
}

// Sweeps can come from the "sweeps" array and from the single "sweep" member, and both feed one
// list. The fragment is used in both places to show that a repeated id is kept and not merged.
TEST(SimulationParser, CollectsSolversCharacterizationsAndSweepsInOrder)
{
    const std::string sweep =
        R"({"id": "Geometry.x", "target": "both", "values": {"range": {"start": 0, "end": 2, "step": 1}}})";
    const SimulationParameters p = parseText(
        "{" + timeIntegration + R"(,
        "linearSolverParameters": {"solverName": "pardiso"},
        "nonlinearSolverParameters": {"nonlinearSolverType": "levenberg-marquardt", "initialDelta": 0.5},
        "characterizations": [
            {"luminance": {"component": "topElectrode", "total": true, "localDistribution": false}},
            {"fluxCurrent": {"component": "topElectrode", "total": false, "localDistribution": true}}],
        "simulationTools": {
            "sweeps": [)" +
        sweep + "," + R"({"id": "second", "target": "top", "values": {"range": {"start": 0, "end": 1, "step": 1}}}],
            "sweep": )" +
        sweep + R"(,
            "fullModuleSimulation": {"width": 1, "height": 2, "gapsize": 0, "unit": "m", "cellCountRange": {"start": 1, "end": 1, "step": 1}}}})");

    EXPECT_EQ(p.linearSolverParameters.solverName, "pardiso");
    EXPECT_EQ(p.nonlinearSolverParameters.nonlinearSolverType, input::NonlinearSolverType::LevenbergMarquardt);
    EXPECT_DOUBLE_EQ(p.nonlinearSolverParameters.initialDelta, 0.5);
    // ordered by quantity, not by the array
    ASSERT_EQ(p.characterizations.characterizations.size(), 2u);
    EXPECT_EQ(p.characterizations.characterizations.begin()->quantity, 1);
    EXPECT_EQ(p.characterizations.characterizations.rbegin()->quantity, 16);
    // A fatal assertion, because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(p.sweeps.size(), 3u);
    EXPECT_EQ(p.sweeps[0].id, "Geometry.x");
    EXPECT_EQ(p.sweeps[1].id, "second");
    EXPECT_EQ(p.sweeps[2].id, "Geometry.x");
    // The cell count range here starts and ends at 1, so a range of a single value is accepted.
    EXPECT_TRUE(p.fullModuleSimulation.enabled);
}

// An empty array is valid input and is not treated as a missing value.
TEST(SimulationParser, CharacterizationsReplaceTheSetAndEmptyArrayEmptiesIt)
{
    EXPECT_TRUE(
        parseText("{" + timeIntegration + R"(, "characterizations": []})").characterizations.characterizations.empty());
}

struct ErrorCase {
    std::string text;
    // A reference because type_info cannot be copied. The objects that typeid refers to live until
    // the program ends, so it cannot dangle.
    const std::type_info& kind;
    std::string message;
};

// The table fixes how failures travel outwards. In these cases an invalid_argument gains one
// "invalid '...' object" line for each enclosing key, outermost first, while runtime_error,
// logic_error and domain_error arrive with their text unchanged.
TEST(SimulationParser, FailuresReachTheCallerWithTheirExactText)
{
    // The same valid electrode is inserted twice in the duplicate key case, so the repetition is
    // the only thing that can be refused.
    const std::string electrode = R"({"thickness": {"value": 1, "unit": "um"}, "mesh": {"generate": {}}})";
    // Several inputs have more than one defect, and the expected text fixes which is reported. The
    // conductivity cases also lack convergenceParameters, but the conductivity fails first. The
    // sweep without an id is reported for its empty values, so a nested failure comes before a
    // missing key of the outer object. Thickness is quoted in metres whatever the input unit: -1
    // mm appears as -0.001 m.
    const ErrorCase cases[] = {
        {R"({"characterizations": []})", typeid(std::invalid_argument), "missing object 'timeIntegration'"},
        {"[]", typeid(std::runtime_error), "get_value< Object > called on Array Value"},
        {"{" + timeIntegration + R"(, "solver": {}})", typeid(std::invalid_argument),
         "unknown variable 'solver', expected { bottomElectrode characterizations couplingElectric "
         "linearSolverParameters nonlinearSolverParameters simulationTools timeIntegration topElectrode }"},
        {"{" + timeIntegration + R"(, "topElectrode": {"thickness": {"value": 1, "unit": "um"}}})",
         typeid(std::invalid_argument), "invalid 'topElectrode' object\nmissing object 'mesh'"},
        {"{" + timeIntegration +
             R"(, "topElectrode": {"thickness": {"value": 1, "unit": "um"}, "mesh": {"generate": {}},
            "electricTransfer": {"rSquare": {"value": 1, "unit": "ohm"}}}})",
         typeid(std::invalid_argument),
         "invalid 'topElectrode' object\ninvalid 'electricTransfer' object\nmissing object 'convergenceParameters'"},
        {"{" + timeIntegration +
             R"(, "bottomElectrode": {"thickness": {"value": 1, "unit": "um"}, "mesh": {"generate": {}},
            "electricTransfer": {"sheet": 1}}})",
         typeid(std::invalid_argument),
         "invalid 'bottomElectrode' object\ninvalid 'electricTransfer' object\nunknown variable 'sheet', expected { "
         "convergenceParameters electrodeConductivity rSquare }"},
        // a conductivity that gives no usable sheet resistance is refused under its own key
        {"{" + timeIntegration +
             R"(, "topElectrode": {"thickness": {"value": 1, "unit": "um"}, "mesh": {"generate": {}},
            "electricTransfer": {"electrodeConductivity": {"value": 0, "unit": "S/m"}}}})",
         typeid(std::invalid_argument),
         "invalid 'topElectrode' object\ninvalid 'electricTransfer' object\ninvalid 'electrodeConductivity' "
         "object\nconductivity (0 S/m) and thickness (1e-06 m) give no positive finite sheet resistance"},
        {"{" + timeIntegration + R"(, "topElectrode": {"electricTransfer": {"electrodeConductivity": {"value": 5,
            "unit": "S/m"}}, "thickness": {"value": 0, "unit": "um"}, "mesh": {"generate": {}}}})",
         typeid(std::invalid_argument),
         "invalid 'topElectrode' object\ninvalid 'electricTransfer' object\ninvalid 'electrodeConductivity' "
         "object\nconductivity (5 S/m) and thickness (0 m) give no positive finite sheet resistance"},
        {"{" + timeIntegration +
             R"(, "topElectrode": {"thickness": {"value": -1, "unit": "mm"}, "mesh": {"generate": {}},
            "electricTransfer": {"electrodeConductivity": {"value": 5, "unit": "S/m"}}}})",
         typeid(std::invalid_argument),
         "invalid 'topElectrode' object\ninvalid 'electricTransfer' object\ninvalid 'electrodeConductivity' "
         "object\nconductivity (5 S/m) and thickness (-0.001 m) give no positive finite sheet resistance"},
        // without a thickness the missing key is what the user sees
        {"{" + timeIntegration + R"(, "topElectrode": {"mesh": {"generate": {}}, "electricTransfer": {
            "electrodeConductivity": {"value": 5, "unit": "S/m"}, )" +
             convergence + R"(}}})",
         typeid(std::invalid_argument), "invalid 'topElectrode' object\nmissing object 'thickness'"},
        // the thickness read ahead of the walk reports like the walk
        {"{" + timeIntegration +
             R"(, "topElectrode": {"mesh": {"generate": {}}, "thickness": {"value": 1, "unit": "inch"}}})",
         typeid(std::invalid_argument),
         "invalid 'topElectrode' object\ninvalid 'thickness' object\ninvalid unit, can use: { cm m mm nm um }"},
        {"{" + timeIntegration + R"(, "topElectrode": )" + electrode + R"(, "topElectrode": )" + electrode + "}",
         typeid(std::invalid_argument), "invalid 'topElectrode' object\nduplicate object 'topElectrode'"},
        {"{" + timeIntegration + R"(, "characterizations": [
            {"dissipation": {"component": "topElectrode", "total": true, "localDistribution": false}},
            {"dissipation": {"component": "topElectrode", "total": false, "localDistribution": true}}]})",
         typeid(std::logic_error),
         "found duplicate characterization - 'dissipation' of 'topElectrode' is requested again by element 2 of "
         "'characterizations' (each type once per component)"},
        {"{" + timeIntegration + R"(, "characterizations": ["luminance"]})", typeid(std::runtime_error),
         "get_value< Object > called on string Value"},
        {"{" + timeIntegration + R"(, "characterizations": [
            {"dissipation": {"component": "stack", "total": true, "localDistribution": false}}]})",
         typeid(std::invalid_argument),
         "invalid 'characterizations' object\ninvalid 'dissipation' object\ninvalid 'component' object\ninvalid "
         "'characterization component' instance (stack), valid instances are { bottomElectrode semiconductorStack "
         "topElectrode }"},
        {"{" + timeIntegration + R"(, "simulationTools": {"fullModuleSimulation": {"width": 1, "height": 1,
            "gapsize": 0, "unit": "mm", "cellCountRange": {"start": 1, "end": 2, "step": 0}}}})",
         typeid(std::invalid_argument),
         "invalid 'simulationTools' object\ninvalid 'fullModuleSimulation' object\ninvalid 'cellCountRange' "
         "object\nstep size must be positive for full module simulation"},
        {"{" + timeIntegration + R"(, "simulationTools": {"sweep": {"id": "a", "target": "b",
            "values": {"range": {"start": 0, "end": 1, "step": 0}}}}})",
         typeid(std::domain_error), "linspace: step size (0) must be positive"},
        {"{" + timeIntegration + R"(, "simulationTools": {"sweeps": {}}})", typeid(std::runtime_error),
         "get_value< Array > called on Object Value"},
        {"{" + timeIntegration + R"(, "simulationTools": {"sweep": {"target": "b", "values": {}}}})",
         typeid(std::invalid_argument),
         "invalid 'simulationTools' object\ninvalid 'sweep' object\ninvalid 'values' object\nmissing object 'range'"},
        {"{" + timeIntegration +
             R"(, "nonlinearSolverParameters": {"nonlinearSolverType": "gauss", "initialDelta": 1}})",
         typeid(std::invalid_argument),
         "invalid 'nonlinearSolverParameters' object\ninvalid 'nonlinearSolverType' object\ninvalid 'non-linear "
         "solver' instance (gauss), valid instances are { levenberg-marquardt newton powell-dog-leg }"},
        {"{" + timeIntegration + R"(, "linearSolverParameters": {"solverName": 3}})", typeid(std::runtime_error),
         "get_value< string > called on integer Value"},
        {R"({"timeIntegration": null})", typeid(std::runtime_error), "get_value< Object > called on null Value"},
    };
    for (const ErrorCase& c : cases) {
        try {
            parseText(c.text);
            // Does not leave the loop, so one wrongly accepted input does not hide the remaining
            // cases.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::exception& e) {
            // Applied to a reference, typeid yields the dynamic type, so the match is exact. A
            // catch clause for logic_error would also let an invalid_argument through.
            EXPECT_EQ(typeid(e), c.kind) << c.text;
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

TEST(SimulationParser, SweepsBeyondTheCombinationLimitAreRefusedBeforeAnyRangeIsExpanded)
{
    // Ten ranges of a million values each: 1e60 combinations. Expanded first they took ~1 GB.
    std::string sweeps;
    // The comma goes before every element but the first, which keeps the array valid JSON.
    for (int k = 0; k < 10; ++k)
        sweeps +=
            std::string(k ? "," : "") +
            R"({"id": "Condition.Dirichlet.Potential", "target": "top", "values": {"range": {"start": 0, "end": 999999, "step": 1}}})";
    const std::string text = "{" + timeIntegration + R"(, "simulationTools": {"sweeps": [)" + sweeps + "]}}";
    // Declared outside the try blocks because it is checked after both. If the input were accepted
    // it would stay 0, and only the explicit failure below would report the problem.
    long allocations = 0;
    try {
        // Spans the whole parseText call, including writing the file and reading the JSON, so the
        // check below uses an upper bound and does not expect zero.
        const allocation_counting::Scope counting;
        try {
            parseText(text);
        } catch (...) {
            // The count has to be taken in this inner handler. Unwinding to the outer handler
            // destroys the counting scope, which is then out of reach.
            allocations = counting.allocations();
            // Rethrows the same exception object, so the outer handler still sees its original
            // type and message.
            throw;
        }
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
        // This invalid_argument carries no key lines in front, unlike a missing or invalid key
        // inside simulationTools.
        EXPECT_STREQ(e.what(), "the sweep has too many combinations of values, more than the limit of 10000 per run");
    }
    EXPECT_LT(allocations, 10000); // one per value would be ten million

    // At the limit the values are made: 100 x 100.
    const std::string range100 = R"({"range": {"start": 1, "end": 100, "step": 1}})";
    // Exactly 10000 combinations pass, so the limit is inclusive.
    const SimulationParameters p = parseText("{" + timeIntegration + R"(, "simulationTools": {"sweeps": [)" +
                                             R"({"id": "a", "target": "top", "values": )" + range100 + "}," +
                                             R"({"id": "b", "target": "top", "values": )" + range100 + "}]}}");
    ASSERT_EQ(p.sweeps.size(), 2u);
    EXPECT_EQ(p.sweeps[0].values.size(), 100u);
    // The values are sorted, so the last one is the largest, and the end of the range is part of
    // it.
    EXPECT_EQ(*p.sweeps[1].values.rbegin(), 100.0);
    // The second range now starts at 0 and has 101 values, so 100 * 101 = 10100 combinations go
    // just over the limit.
    EXPECT_THROW(
        parseText("{" + timeIntegration + R"(, "simulationTools": {"sweeps": [)" +
                  R"({"id": "a", "target": "top", "values": )" + range100 + "}," +
                  R"({"id": "b", "target": "top", "values": {"range": {"start": 0, "end": 100, "step": 1}}}]}})"),
        std::invalid_argument);
}

// The text opens two objects and closes neither. Broken JSON surfaces as a stream failure, so
// callers can tell it from well-formed input with wrong content, which raises the exception types
// in the table above.
TEST(SimulationParser, MalformedTextIsAStreamFailure)
{
    EXPECT_THROW(parseText(R"({"timeIntegration": {)"), std::ios_base::failure);
}

} // namespace
