/*
 * Pins down the keyword tables of the input: which number each keyword gives, how an unknown
 * keyword is reported, and which display names go with the numbers. allTables() turns each table
 * into a TableCase whose function members hide the enum type, so the parameterised tests can run
 * over tables of different types. Expected entries and listings are written out by hand and must
 * be changed together with a table. The plain tests at the end cover near-miss spellings, the norm
 * reader that takes its label from the caller, and the display names looked up by number.
 */
#include "input/KeywordTables.h"
#include "model/Vocabulary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// One keyword table as its reader sees it: what each keyword gives, and what
// an unknown keyword reports (with the output left untouched).
struct TableCase {
    // Becomes the test name once other characters are replaced by underscores, so it must stay
    // distinct from the other names after that replacement.
    std::string name;
    // The first entry also supplies the misspelt keywords of the unknown-keyword test, so the list
    // must not be empty.
    std::vector<std::pair<std::string, int>> entries; // in value order
    // Each keyword is followed by one blank, the last one too, because the expected message puts
    // the closing brace directly after this text.
    std::string listing;                              // in table order
    std::string label;
    // Taken from the real table, not from the expected entries, so that a keyword added only to
    // the table is noticed.
    std::size_t tableSize;
    std::function<int(const std::string&)> read;         // throws on unknown keyword
    // Separate from read, because a read that throws loses its local output and could not show
    // whether it was changed.
    std::function<bool(const std::string&)> keepsOutput; // true when a failing read left the output unchanged
};

// Builds a case with the enum type E removed: both closures cast to int, so tables of different
// enums fit in one vector. The reader is copied into each closure and stays usable after this call
// returns, but anything it refers to must live as long as the case.
template <typename E, typename Reader>
TableCase makeCase(std::string name, const std::map<std::string, E>& table, std::string label,
                   std::vector<std::pair<std::string, int>> entries, std::string listing, Reader reader)
{
    TableCase c{std::move(name), std::move(entries), std::move(listing), std::move(label), table.size(), {}, {}};
    c.read = [reader](const std::string& keyword) {
        // No expected entry is negative, so a reader that returns without writing its output gives
        // a value that matches no keyword.
        E out = static_cast<E>(-7);
        reader(keyword, out);
        return static_cast<int>(out);
    };
    // Catches only std::invalid_argument, the expected refusal; another exception type leaves the
    // closure and fails the test. An accepted keyword overwrites the -7 and gives false.
    c.keepsOutput = [reader](const std::string& keyword) {
        E out = static_cast<E>(-7);
        try {
            reader(keyword, out);
        } catch (const std::invalid_argument&) {
        }
        return static_cast<int>(out) == -7;
    };
    return c;
}

// Tables that are used as member-name sets have no reader of their own.
template <typename E>
auto tableReader(const std::map<std::string, E>& table, const std::string& label)
{
    // The table is held by reference and must outlive the closure. The label is copied, because
    // callers pass a string literal and the temporary made from it is gone after the call.
    return [&table, label](const std::string& keyword, E& out) {
        const auto it = table.find(keyword);
        if (it == table.end())
            throw std::invalid_argument(input::unknownKeywordMessage(label, keyword, table));
        // Reached only for a keyword that was found, so a refused one leaves the output untouched,
        // as the tests demand of the other readers.
        out = it->second;
    };
}

// A table is covered by the parameterised tests only if it has a case here. The expected numbers
// are literals rather than enumerators, so renumbering an enum makes a test fail.
std::vector<TableCase> allTables()
{
    namespace j = input::json;
    using namespace input;
    std::vector<TableCase> cases;
    // Value order and listing order differ: newton is 0, but levenberg-marquardt with value 2
    // comes first in the listing, because a std::map walks its keys in sorted order.
    cases.push_back(makeCase("nonlinear solver", nonlinearSolverTypeKeywords, "non-linear solver",
                             {{"newton", 0}, {"powell-dog-leg", 1}, {"levenberg-marquardt", 2}},
                             "levenberg-marquardt newton powell-dog-leg ",
                             [](const std::string& k, NonlinearSolverType& o) { j::readNonlinearSolverType(k, o); }));
    // Some keywords begin with another whole keyword, such as full-newton-thermal and
    // full-newton-thermal-l; the shorter one sorts first in the listing.
    cases.push_back(makeCase("coupling method", couplingMethodKeywords, "coupling method",
                             {{"none", 0},
                              {"piccard", 1},
                              {"full-newton", 2},
                              {"single-thermal", 3},
                              {"piccard-thermal", 4},
                              {"full-piccard-thermal", 5},
                              {"full-newton-thermal", 6},
                              {"full-newton-thermal-l", 7}},
                             "full-newton full-newton-thermal full-newton-thermal-l full-piccard-thermal none piccard "
                             "piccard-thermal single-thermal ",
                             [](const std::string& k, CouplingMethod& o) { j::readCouplingMethod(k, o); }));
    const std::vector<std::pair<std::string, int>> electricLaws = {{"none", 0},
                                                                   {"ohm", 1},
                                                                   {"mott-gurney", 2},
                                                                   {"diode-model", 3},
                                                                   {"mott-gurney-arrhenius", 4},
                                                                   {"altazin-oled", 5},
                                                                   {"altazin-opv", 6},
                                                                   {"lanz-sipv", 7},
                                                                   {"local-jv-file", 8},
                                                                   {"local-temp-jv-file", 9},
                                                                   {"math-expression", 10}};
    // The pieces join into one string, so each must end with a blank or two keywords would run
    // together.
    const std::string electricListing = "altazin-oled altazin-opv diode-model lanz-sipv local-jv-file "
                                        "local-temp-jv-file math-expression mott-gurney "
                                        "mott-gurney-arrhenius none ohm ";
    // One table serves two labels, and the reader is told which one to put in its message. The
    // lambda copies the label because the loop variable is gone when the test runs.
    for (const std::string label : {"electric source term", "electric coupling law"})
        cases.push_back(makeCase(
            "electric law: " + label, electricCouplingLawKeywords, label, electricLaws, electricListing,
            [label](const std::string& k, ElectricCouplingLaw& o) { j::readElectricCouplingLaw(label, k, o); }));
    cases.push_back(
        makeCase("thermal law", thermalCouplingLawKeywords, "thermal coupling law",
                 {{"none", 0},
                  {"joule-heating-only-oled", 1},
                  {"joule-heating-only-opv", 2},
                  {"full-electrothermal-coupling-oled", 3},
                  {"full-electrothermal-coupling-opv", 4}},
                 "full-electrothermal-coupling-oled full-electrothermal-coupling-opv joule-heating-only-oled "
                 "joule-heating-only-opv none ",
                 [](const std::string& k, ThermalCouplingLaw& o) { j::readThermalCouplingLaw(k, o); }));
    // The reader is called without a label here and must supply "norm" itself. In the listing,
    // digits sort before letters, so L2 comes before LMax.
    cases.push_back(makeCase("norm", normTypeKeywords, "norm", {{"L1", 0}, {"L2", 1}, {"LMax", 2}, {"RMS", 3}},
                             "L1 L2 LMax RMS ", [](const std::string& k, NormType& o) { j::readNormType(k, o); }));
    cases.push_back(makeCase("convergence type", convergenceTypeKeywords, "convergence type",
                             {{"absolute-residual", 0},
                              {"relative-residual", 1},
                              {"absolute-solution-update", 2},
                              {"relative-solution-update", 3}},
                             "absolute-residual absolute-solution-update relative-residual relative-solution-update ",
                             [](const std::string& k, ConvergenceType& o) { j::readConvergenceType(k, o); }));
    cases.push_back(makeCase("component", componentKeywords, "characterization component",
                             {{"topElectrode", 1}, {"bottomElectrode", 2}, {"semiconductorStack", 3}},
                             "bottomElectrode semiconductorStack topElectrode ",
                             [](const std::string& k, Component& o) { j::readCharacterizationComponent(k, o); }));
    // The lookup goes through tableReader, so this case checks the table's contents and the text
    // from unknownKeywordMessage, while the throw itself is the test's own.
    cases.push_back(
        makeCase("characterization type", characterizationTypeKeywords, "characterization type",
                 {{"fluxCurrent", 0},
                  {"sourceCurrent", 1},
                  {"dissipation", 2},
                  {"electrodeArea", 3},
                  {"sourcePower", 4},
                  {"totalPower", 5},
                  {"bcElectricCurrent", 6},
                  {"bcThermalFlux", 7},
                  {"luminance", 8}},
                 "bcElectricCurrent bcThermalFlux dissipation electrodeArea fluxCurrent luminance sourceCurrent "
                 "sourcePower totalPower ",
                 tableReader(characterizationTypeKeywords, "characterization type")));
    cases.push_back(makeCase("imported JVT file type", importedJVTFileTypeKeywords, "imported JVT file type",
                             {{"CSV", 0}, {"dulemKeyFigures", 1}, {"torvikElectricFigures", 2}},
                             "CSV dulemKeyFigures torvikElectricFigures ",
                             [](const std::string& k, ImportedJVTFileType& o) { j::readImportedJVTFileType(k, o); }));
    cases.push_back(makeCase("robin function", robinBCFunctionTypeKeywords, "robin bc function type",
                             {{"linear", 0}, {"diode", 1}, {"tabular", 2}, {"expression", 3}},
                             "diode expression linear tabular ",
                             [](const std::string& k, RobinBCFunctionType& o) { j::readRobinBCFunctionType(k, o); }));
    cases.push_back(makeCase("robin flux", robinBCFluxTypeKeywords, "robin bc flux type",
                             {{"total-flux", 0}, {"flux-per-length", 1}, {"flux-per-area", 2}},
                             "flux-per-area flux-per-length total-flux ",
                             [](const std::string& k, RobinBCFluxType& o) { j::readRobinBCFluxType(k, o); }));
    // This label starts with a capital, unlike the other labels, and the message is compared
    // exactly.
    cases.push_back(makeCase("refinement combination", meshRefinementCombinationMethodKeywords,
                             "Mesh refinement combination method", {{"max", 0}, {"one-minus", 1}}, "max one-minus ",
                             [](const std::string& k, MeshRefinementCombinationMethod& o) {
                                 j::readMeshRefinementCombinationMethod(k, o);
                             }));
    cases.push_back(makeCase("pde type", input::pdeTypeKeywords, "pde type",
                             {{"electricTransfer", 1}, {"thermalTransfer", 2}}, "electricTransfer thermalTransfer ",
                             tableReader(input::pdeTypeKeywords, "pde type")));
    // The numbers agree with the keys of solutionQuantityNames, tested further down, where 1 is
    // Potential and 2 is Temperature. The 0 for None has no keyword.
    cases.push_back(makeCase("solution quantity", input::solutionQuantityKeywords, "solution quantity",
                             {{"potential", 1}, {"temperature", 2}}, "potential temperature ",
                             tableReader(input::solutionQuantityKeywords, "solution quantity")));
    cases.push_back(makeCase("boundary geometry", input::boundaryGeomTypeKeywords, "boundary geometry type",
                             {{"vertex", 1}, {"line", 2}, {"surface", 3}}, "line surface vertex ",
                             [](const std::string& k, model::BoundaryGeomType& o) { j::readBoundaryGeomType(k, o); }));
    cases.push_back(makeCase("mesh format", meshFormatTypeKeywords, "mesh format type",
                             {{"gmsh", 1}, {"salome_unv", 2}}, "gmsh salome_unv ",
                             [](const std::string& k, MeshFormatType& o) { j::readMeshFormatType(k, o); }));
    cases.push_back(makeCase("geometry format", geometryFormatTypeKeywords, "geometry format type",
                             {{"dxf", 1}, {"predefinedgeom", 2}}, "dxf predefinedgeom ",
                             [](const std::string& k, GeometryFormatType& o) { j::readGeometryFormatType(k, o); }));
    // The listing is the exact reverse of the value order: direct has the highest number, 3, but
    // comes first.
    cases.push_back(makeCase("time integration", timeIntegrationModeKeywords, "time integration mode",
                             {{"transient", 1}, {"steadyState", 2}, {"direct", 3}}, "direct steadyState transient ",
                             [](const std::string& k, TimeIntegrationMode& o) { j::readTimeIntegrationMode(k, o); }));
    cases.push_back(
        makeCase("coupling condition", couplingConditionTypeKeywords, "coupling condition type",
                 {{"cellInterConnection", 1}, {"shunt", 2}, {"noCoupling", 3}}, "cellInterConnection noCoupling shunt ",
                 [](const std::string& k, CouplingConditionType& o) { j::readCouplingConditionType(k, o); }));
    cases.push_back(
        makeCase("material condition", materialConditionTypeKeywords, "material condition type",
                 {{"metalGridSurface", 1}, {"metalGridLine", 2}}, "metalGridLine metalGridSurface ",
                 [](const std::string& k, MaterialConditionType& o) { j::readMaterialConditionType(k, o); }));
    cases.push_back(makeCase("output condition", outputConditionTypeKeywords, "output condition type",
                             {{"solutionLine-node", 1}, {"solutionVertex-node", 2}},
                             "solutionLine-node solutionVertex-node ",
                             [](const std::string& k, OutputConditionType& o) { j::readOutputConditionType(k, o); }));
    return cases;
}

class KeywordTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(KeywordTable, EveryKeywordGivesItsValueAndNothingElseIsInTheTable)
{
    const TableCase& c = GetParam();
    for (const auto& [keyword, value] : c.entries)
        EXPECT_EQ(c.read(keyword), value) << keyword;
    // Together with the loop this rules out extra keywords: if each expected entry reads correctly
    // and the counts agree, nothing is left over. That holds only while no keyword is listed twice
    // in entries.
    EXPECT_EQ(c.tableSize, c.entries.size());
}

TEST_P(KeywordTable, UnknownKeywordListsTheTableInByteOrderAndKeepsTheOutput)
{
    const TableCase& c = GetParam();
    // the first keyword with a capital, a blank or a near-prefix is not accepted
    const std::string first = c.entries.front().first;
    // For the norm table the last three are "L1 ", " L1" and "L": blanks are not trimmed and a
    // shortened keyword is not completed. The shortened form must not be a keyword of the same
    // table, or it would rightly be accepted.
    for (const std::string bad :
         {std::string("bogus"), std::string(""), first + " ", " " + first, first.substr(0, first.size() - 1)}) {
        try {
            c.read(bad);
            // Records the failure and goes on, so the remaining spellings are still tried.
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const std::invalid_argument& e) {
            // For "bogus" and the norm table the text is: invalid 'norm' instance (bogus), valid
            // instances are { L1 L2 LMax RMS }. An empty keyword shows as a pair of empty
            // parentheses.
            EXPECT_EQ(std::string(e.what()),
                      "invalid '" + c.label + "' instance (" + bad + "), valid instances are { " + c.listing + "}");
        }
        EXPECT_TRUE(c.keepsOutput(bad)) << bad;
    }
}

INSTANTIATE_TEST_SUITE_P(Input, KeywordTable, ::testing::ValuesIn(allTables()),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             // GoogleTest allows only letters, digits and underscores here.
                             // "electric law: electric source term" becomes
                             // electric_law__electric_source_term, with one underscore for the
                             // colon and one for the blank.
                             std::string n;
                             // The cast below is needed because std::isalnum is undefined for
                             // negative values, which a plain char can hold.
                             for (char ch : info.param.name)
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

TEST(KeywordTables, MatchingIsExactAndCaseSensitive)
{
    // Starts at a value other than Newton, so the last check proves that the successful read wrote
    // the output.
    input::NonlinearSolverType solver = input::NonlinearSolverType::PowellDogLeg;
    EXPECT_THROW(input::json::readNonlinearSolverType("Newton", solver), std::invalid_argument);
    input::json::readNonlinearSolverType("newton", solver);
    EXPECT_EQ(solver, input::NonlinearSolverType::Newton);

    input::CouplingMethod method{};
    // The longer keyword is read first and the shorter one then goes into the same variable, so 7
    // must become 6 and neither may be taken for the other.
    input::json::readCouplingMethod("full-newton-thermal-l", method);
    EXPECT_EQ(static_cast<int>(method), 7);
    input::json::readCouplingMethod("full-newton-thermal", method);
    EXPECT_EQ(static_cast<int>(method), 6);

    input::MeshFormatType format{};
    // The keyword is spelt salome_unv; the hyphen used in many other tables is refused here.
    EXPECT_THROW(input::json::readMeshFormatType("salome-unv", format), std::invalid_argument);
}

TEST(KeywordTables, UnknownNormKeywordMessageListsTheValidNorms)
{
    input::NormType norm{};
    try {
        // This overload gets its label from the caller, as the first argument.
        input::json::readNormType("norm", "L3", norm);
        // Reached only if "L3" was accepted; without it the test would pass when nothing is
        // thrown.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid 'norm' instance (L3), valid instances are { L1 L2 LMax RMS }");
    }
}

TEST(DisplayNames, TablesAndConstants)
{
    EXPECT_EQ(solutionQuantityNames, (std::map<int, std::string>{{0, "None"}, {1, "Potential"}, {2, "Temperature"}}));
    EXPECT_EQ(solutionQuantityDimensions, (std::map<int, int>{{1, 1}, {2, 1}}));
    // The number 0 has a display name but no dimension, so looking it up must throw.
    EXPECT_THROW(solutionQuantityDimensions.at(0), std::out_of_range);

    // The position in this list is the number being looked up, for example 8 for "Electrode area";
    // a name inserted in the middle shifts the expected numbers of those after it.
    const std::vector<std::string> names = {"None",
                                            "Flux Current Top Electrode",
                                            "Flux Current Bottom Electrode",
                                            "Source Current Top Electrode",
                                            "Source Current Bottom Electrode",
                                            "Dissipation Top Electrode",
                                            "Dissipation Bottom Electrode",
                                            "Dissipation Semiconductor",
                                            "Electrode area",
                                            "Power per area",
                                            "Source Power",
                                            "Total Power",
                                            "Boundary condition electric current top electrode",
                                            "Boundary condition electric current bottom electrode",
                                            "Boundary condition thermal flux top electrode",
                                            "Boundary condition thermal flux bottom electrode",
                                            "Luminance"};
    // Stops the test on a different size, before the loop looks up numbers that may not exist.
    // Equal sizes and 17 successful lookups also show that the numbers 0 to 16 have no gap.
    ASSERT_EQ(characterizationQuantityNames.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(characterizationQuantityNames.at(static_cast<int>(i)), names[i]);
    EXPECT_THROW(characterizationQuantityNames.at(17), std::out_of_range);

    EXPECT_EQ(defaultSubdomainName, "electrode");
}

} // namespace
