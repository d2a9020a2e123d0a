/*
 * Checks the validation of a complete simulation input and the copying of mesh settings from the
 * top to the bottom electrode. Each validation row gets a fresh set of valid parameters, applies
 * its change and compares the error text, which carries a common prefix. Many rows break two
 * things at once, so the table also fixes which check reports first. A further test reads back the
 * log file to see that both verdicts are written. The copy tests start from two deliberately
 * different meshes and tell copied fields from kept ones by their values.
 */
#include "input/SimulationParameters.h"

#include "core/logging/LogService.h"
#include "model/Vocabulary.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using model::PdeType;
using model::SolutionQuantity;

// The smallest input the rows rely on as valid: a top electrode with mesh, thickness and sheet
// resistance, a transient time integration and one coupling subdomain. The bottom electrode is not
// enabled. Removing a setting here can make unrelated rows fail with a message from an earlier
// check.
input::SimulationParameters validParameters()
{
    input::SimulationParameters p;
    p.topElectrode.enabled = true;
    p.topElectrode.mesh.meshSource = input::MeshSource::Import;
    // A UNV import needs no tag mapping path, so the format is all that has to be set for the mesh
    // to pass.
    p.topElectrode.mesh.meshFormatType = input::MeshFormatType::SalomeUnv;
    p.topElectrode.thickness.setValue(100, "nm");
    input::ElectricMaterialParameters sheet;
    sheet.rSquare.setValue(10, "ohm");
    p.topElectrode.electricTransfer.addMaterialParameters(sheet);
    p.timeIntegration.mode = input::TimeIntegrationMode::Transient;
    p.timeIntegration.maxTimeSteps = 1;
    p.timeIntegration.oneStepTheta.dt.setValue(1, "s");
    p.timeIntegration.oneStepTheta.theta = 1.0;
    // The subdomain must stay the first in the list, because badCoupling() and the rows below
    // change its law through index 0.
    input::CouplingParameters::SubdomainCouplingParameters electrode;
    electrode.subdomainName = "electrode";
    p.couplingElectric.subdomainCouplingParameters.push_back(electrode);
    return p;
}

// Adds a material condition with a type, as type 0 would be refused. The name matters most:
// validation looks for a coupling subdomain with the same name, so adding a grid without one makes
// otherwise valid parameters fail.
void addGrid(input::ElectrodeParameters& electrode, const std::string& name)
{
    electrode.mesh.conditionParameters.material.emplace_back(1, name, 1, PdeType::ElectricTransfer,
                                                             SolutionQuantity::Potential);
}

// The second fault in several rows. Its message, "missing time integration mode (none)", must stay
// hidden whenever an earlier check fails.
void badTimeIntegration(input::SimulationParameters& p) { p.timeIntegration.mode = input::TimeIntegrationMode::None; }

// Selects a law that needs an expression and supplies none, which gives "Missing math expression".
// It needs at least one subdomain to be present, as validParameters() provides.
void badCoupling(input::SimulationParameters& p)
{
    p.couplingElectric.method = input::CouplingMethod::FullNewton;
    p.couplingElectric.subdomainCouplingParameters[0].electricCouplingLaw = input::ElectricCouplingLaw::MathExpression;
}

// Height and gap size are both 1, which is refused as too big a gap for the height. The simulation
// has to be enabled as well for the row to describe a module in use.
void badFullModule(input::SimulationParameters& p)
{
    p.fullModuleSimulation.enabled = true;
    p.fullModuleSimulation.setCellCountRange(1, 2, 1);
    p.fullModuleSimulation.height = 1;
    p.fullModuleSimulation.gapsize = 1;
}

// Holds a change and not a finished input, so it acts on parameters built anew for every test and
// nothing carries over from one run to the next.
struct ParametersCase {
    const char* name;
    std::function<void(input::SimulationParameters&)> change;
    std::string message; // without the prefix; "" passes
};

class SimulationValidation : public ::testing::TestWithParam<ParametersCase> {};

TEST_P(SimulationValidation, FirstFailingCheckWinsWithThePrefix)
{
    input::SimulationParameters p = validParameters();
    GetParam().change(p);
    // The prefix is added only when an error is expected. "Missing math expression" becomes
    // "invalid simulation input parameters - Missing math expression", while an empty message
    // stays empty and means that validate() must not throw.
    const std::string expected =
        GetParam().message.empty() ? "" : "invalid simulation input parameters - " + GetParam().message;
    EXPECT_EQ(inputtest::invalidArgumentOf([&] { p.validate(); }), expected);
}

// Read together, the rows with two faults fix a sequence: unsupported input such as a generated
// mesh, then the electrodes, coupling, time integration, characterizations, sweeps, the laws of
// material conditions and last the full module. Moving a check changes which message wins. Rows
// with an empty message guard the other side, that valid or disabled input is let through.
INSTANTIATE_TEST_SUITE_P(
    Input, SimulationValidation,
    ::testing::Values(
        ParametersCase{"valid", [](auto&) {}, ""},
        ParametersCase{"no_electrodes", [](auto& p) { p.topElectrode.enabled = false; }, ""},
        // what the run would refuse before its first solve
        ParametersCase{"generated_mesh",
                       [](auto& p) {
                           p.topElectrode.mesh.meshSource = input::MeshSource::Generate;
                           // A fault of the electrode itself, refused on its own in a later row.
                           // Here the mesh source must be reported first.
                           p.topElectrode.thickness.setValue(-1, "mm");
                       },
                       "mesh generation from 'generate' is not in this kernel ('topElectrode.mesh.generate'): give "
                       "the mesh as 'geometry' or 'import'"},
        ParametersCase{"no_sheet_resistance",
                       [](auto& p) {
                           // Without any material there is no sheet resistance, and this has to be
                           // noticed before the time integration is looked at.
                           p.topElectrode.electricTransfer.materials.clear();
                           badTimeIntegration(p);
                       },
                       "no electric material parameters available for provided type - "
                       "'topElectrode.electricTransfer' needs 'rSquare' or 'electrodeConductivity'"},
        ParametersCase{"law_not_built_whatever_the_method",
                       [](auto& p) {
                           // The coupling method is not touched, so a law that this kernel lacks
                           // is refused even if the method would not call for it. The message
                           // lists the supported laws in alphabetical order.
                           p.couplingElectric.subdomainCouplingParameters[0].electricCouplingLaw =
                               input::ElectricCouplingLaw::LanzSipv;
                           badTimeIntegration(p);
                       },
                       "Electric source term not supported - 'electricCouplingLaw' 'lanz-sipv' of subdomain "
                       "'electrode' is not in this kernel (supported: diode-model, local-jv-file, "
                       "local-temp-jv-file, math-expression, mott-gurney, none, ohm)"},
        ParametersCase{"thermal_method_without_rthermal",
                       [](auto& p) { p.couplingElectric.method = input::CouplingMethod::SingleThermal; },
                       "'topElectrode.thermalTransfer.rThermal' must be > 0 for the method 'single-thermal' (is 0 "
                       "K/(W*sq), not given); it has no usable default"},
        ParametersCase{"thermal_sweep_sets_rthermal",
                       [](auto& p) {
                           // This method needs a thermal resistance, and the electrode does not
                           // set one. The row above shows such a method being refused for that
                           // reason. The sweep below supplies the value for the top electrode, so
                           // the check has to consult the sweeps before it refuses the default.
                           p.couplingElectric.method = input::CouplingMethod::FullNewtonThermal;
                           input::SweepParameters sweep;
                           sweep.id = "Electrode.ThermalTransfer.RSquare";
                           sweep.target = "top";
                           sweep.setValues({1});
                           p.sweeps.push_back(sweep);
                       },
                       ""},
        ParametersCase{"top_electrode",
                       [](auto& p) {
                           // The message gives the value in metres: -1 mm is -0.001.
                           p.topElectrode.thickness.setValue(-1, "mm");
                           badTimeIntegration(p);
                       },
                       "thickness must not be negative (is -0.001)."},
        ParametersCase{"disabled_bottom_electrode_not_checked",
                       [](auto& p) { p.bottomElectrode.thickness.setValueSI(-1); }, ""},
        ParametersCase{"bottom_electrode",
                       [](auto& p) {
                           // Enabling the bottom electrode is enough to make it fail, since its
                           // mesh is still the default import without a format. In the row above
                           // it is disabled and even a negative thickness goes unreported.
                           p.bottomElectrode.enabled = true;
                           badCoupling(p);
                       },
                       "missing mesh format type (none)"},
        ParametersCase{"coupling",
                       [](auto& p) {
                           badCoupling(p);
                           badTimeIntegration(p);
                       },
                       "Missing math expression"},
        ParametersCase{"time_integration",
                       [](auto& p) {
                           badTimeIntegration(p);
                           // A default property has no type and is refused in the next row. Here
                           // the missing time integration mode takes precedence.
                           p.characterizations.characterizations.insert(input::CharacterizationProperty{});
                       },
                       "missing time integration mode (none)"},
        ParametersCase{"characterizations",
                       [](auto& p) {
                           p.characterizations.characterizations.insert(input::CharacterizationProperty{});
                           p.sweeps.emplace_back();
                       },
                       "missing type information for characterization (none)"},
        ParametersCase{"second_sweep",
                       [](auto& p) {
                           input::SweepParameters sweep;
                           sweep.id = "Condition.contact.value";
                           sweep.target = "top";
                           // This first sweep is complete, so the loop over the sweeps has to go
                           // on to the second element to find the fault.
                           sweep.setValues({1});
                           p.sweeps.push_back(sweep);
                           // The list already holds its own copy, so clearing the values here
                           // affects only the sweep that is added next.
                           sweep.values.clear();
                           p.sweeps.push_back(sweep);
                           // A grid without a coupling law would be refused as well, which places
                           // the sweep checks before the material checks.
                           addGrid(p.topElectrode, "grid");
                       },
                       "invalid sweep parameters 'Condition.contact.value' - empty values list"},
        // material conditions need a coupling subdomain of their name, whatever the method
        ParametersCase{"material_without_law",
                       [](auto& p) {
                           // The subdomain "electrode" from validParameters() does not match, so
                           // "grid" has no law. The faulty full module must not be reported ahead
                           // of it.
                           addGrid(p.topElectrode, "grid");
                           badFullModule(p);
                       },
                       "Electric coupling law not found for material grid"},
        ParametersCase{"material_name_is_case_sensitive",
                       [](auto& p) {
                           addGrid(p.topElectrode, "Grid");
                           // A subdomain exists, but "grid" and "Grid" differ in case and are not
                           // matched. The message repeats the name as the condition spells it.
                           p.couplingElectric.subdomainCouplingParameters.emplace_back().subdomainName = "grid";
                       },
                       "Electric coupling law not found for material Grid"},
        ParametersCase{"material_with_law",
                       [](auto& p) {
                           addGrid(p.topElectrode, "grid");
                           // With the same spelling on both sides the material passes; the new
                           // subdomain keeps its default law, so it is the entry that counts. The
                           // next row puts "cell" on the disabled bottom electrode and is still
                           // refused, so this check does not depend on the enabled flag as the
                           // thickness check does.
                           p.couplingElectric.subdomainCouplingParameters.emplace_back().subdomainName = "grid";
                       },
                       ""},
        ParametersCase{"material_on_disabled_bottom", [](auto& p) { addGrid(p.bottomElectrode, "cell"); },
                       "Electric coupling law not found for material cell"},
        ParametersCase{"full_module", badFullModule,
                       "Gapsize too big (or height too small) for full module simulation"}),
    [](const auto& info) { return std::string(info.param.name); });

// Returns everything logged so far. The first call also directs the log to a file in the test
// directory, so it must come before the action whose output is wanted.
std::string logFileText()
{
    static const std::string path = ::testing::TempDir() + "vanto_input_validation.log";
    // A static initializer runs once, so later calls only read. Deleting the file each time would
    // lose the messages a test is about to look for.
    static const bool installed = [] {
        // Clears what an earlier run may have left behind; otherwise an old verdict could satisfy
        // the search. The result is ignored because the file need not exist.
        std::remove(path.c_str());
        logging::LogService::setLogFile(path);
        return true;
    }();
    (void)installed;
    std::ifstream file(path);
    std::stringstream text;
    // If the file is missing or empty nothing is inserted, and the function returns an empty
    // string, which makes the searches below fail rather than crash.
    text << file.rdbuf();
    return text.str();
}

TEST(SimulationParameters, ValidationLogsItsVerdict)
{
    // Called only to install the log file; the text is of no interest yet.
    logFileText();
    validParameters().validate();
    // The "]: " before and the line break after the text tie the search to a whole message, so
    // extra words on either side would be noticed.
    EXPECT_NE(logFileText().find("]: successfully validated input parameters\n"), std::string::npos);

    input::SimulationParameters p = validParameters();
    badTimeIntegration(p);
    // A refused input must both throw and leave its message in the log, so the logging has to
    // happen before the exception leaves validate().
    EXPECT_THROW(p.validate(), std::invalid_argument);
    EXPECT_NE(logFileText().find("]: invalid simulation input parameters - missing time integration mode (none)\n"),
              std::string::npos);
}

// Gives the top mesh values that differ from the defaults, such as "bamg" against "netgen", 7
// against 50000 nodes and a refinement factor of 2 against 3. A copied field can then be told from
// one left alone. The bottom mesh gets its own position, names and material. A new mesh field
// should be set here too, or the copy tests will not notice it.
input::SimulationParameters twoMeshes()
{
    input::SimulationParameters p;
    p.topElectrode.enabled = true;
    p.bottomElectrode.enabled = true;
    auto& top = p.topElectrode.mesh;
    top.meshSource = input::MeshSource::Geometry;
    top.meshFormatType = input::MeshFormatType::Gmsh;
    top.meshPath = L"top.dxf";
    top.meshTool = "bamg";
    top.hmin = 0.1;
    top.hmax = 2;
    top.geometryFormatType = input::GeometryFormatType::PredefinedGeom;
    top.maxnodes = 7;
    top.predefinedGeometryParameters = {"x1=3"};
    top.predefinedGeometryName = "topLayout";
    top.zPosition = 1;
    top.meshLengthUnit = "mm";
    top.tagMappingPath = L"top.tags";
    top.boundaryDefinitionsPath = L"top.bd";
    top.conditionsPath = L"top.cond";
    top.meshRefinementParameters.meshRefinementIterations = 3;
    top.meshRefinementParameters.meshRefinementFactor = 2;
    top.meshRefinementParameters.mapToZeroPercentile = 0.1;
    top.meshRefinementParameters.mapToOnePercentile = 0.9;
    top.meshRefinementParameters.combinationMethod = input::MeshRefinementCombinationMethod::Max;
    top.meshRefinementParameters.useResiduum = true;
    top.meshRefinementParameters.residuumCutoffValue = 1e-9;
    addGrid(p.topElectrode, "grid");
    auto& bottom = p.bottomElectrode.mesh;
    bottom.zPosition = -1;
    bottom.predefinedGeometryName = "bottomLayout";
    bottom.boundaryDefinitionsPath = L"bottom.bd";
    addGrid(p.bottomElectrode, "cell");
    return p;
}

// With a geometry source everything that describes how the mesh is made is copied, including the
// refinement settings. Whatever ties a mesh to its place, labels and conditions stays with the
// bottom electrode.
TEST(SimulationParameters, BottomMeshFollowsTheTopSourceAndKeepsItsOwnPlaceAndConditions)
{
    input::SimulationParameters p = twoMeshes();
    p.copyTopMeshSettingsToBottom();
    const auto& b = p.bottomElectrode.mesh;
    EXPECT_EQ(b.meshSource, input::MeshSource::Geometry);
    EXPECT_EQ(b.meshFormatType, input::MeshFormatType::Gmsh);
    EXPECT_EQ(b.meshPath, L"top.dxf");
    EXPECT_EQ(b.meshTool, "bamg");
    // Exact comparison is right for 0.1 because the value is copied without any arithmetic.
    EXPECT_EQ(b.hmin, 0.1);
    EXPECT_EQ(b.hmax, 2);
    EXPECT_EQ(b.geometryFormatType, input::GeometryFormatType::PredefinedGeom);
    EXPECT_EQ(b.maxnodes, 7);
    EXPECT_EQ(b.predefinedGeometryParameters, std::vector<std::string>{"x1=3"});
    const auto& r = b.meshRefinementParameters;
    EXPECT_EQ(r.meshRefinementIterations, 3);
    EXPECT_EQ(r.meshRefinementFactor, 2);
    EXPECT_EQ(r.mapToZeroPercentile, 0.1);
    EXPECT_EQ(r.mapToOnePercentile, 0.9);
    EXPECT_EQ(r.combinationMethod, input::MeshRefinementCombinationMethod::Max);
    EXPECT_TRUE(r.useResiduum);
    EXPECT_EQ(r.residuumCutoffValue, 1e-9);

    EXPECT_EQ(b.zPosition, -1);
    // The length unit is not copied: the top uses mm and the bottom keeps its default m. The tag
    // mapping and conditions paths likewise stay empty although the top has both.
    EXPECT_EQ(b.meshLengthUnit, "m");
    EXPECT_TRUE(b.tagMappingPath.empty());
    EXPECT_EQ(b.boundaryDefinitionsPath, L"bottom.bd");
    EXPECT_TRUE(b.conditionsPath.empty());
    EXPECT_EQ(b.predefinedGeometryName, "bottomLayout");
    // Must stop the test on failure, as the next line reads element 0. One entry named "cell"
    // shows that the top's "grid" neither replaced the bottom's material nor was appended to it.
    ASSERT_EQ(b.conditionParameters.material.size(), 1u);
    EXPECT_EQ(b.conditionParameters.material[0].base.identifier, "cell");
}

// With an imported mesh, source, path and refinement settings still follow the top, but tool, node
// limit, size limits and geometry input keep their defaults. The values checked here are therefore
// also the defaults of a new mesh, and changing one of those breaks this test.
TEST(SimulationParameters, GenerationSettingsAreCopiedOnlyForAGeometrySource)
{
    input::SimulationParameters p = twoMeshes();
    p.topElectrode.mesh.meshSource = input::MeshSource::Import;
    p.copyTopMeshSettingsToBottom();
    const auto& b = p.bottomElectrode.mesh;
    EXPECT_EQ(b.meshSource, input::MeshSource::Import);
    EXPECT_EQ(b.meshPath, L"top.dxf");
    EXPECT_EQ(b.meshTool, "netgen");
    EXPECT_EQ(b.maxnodes, 50000);
    EXPECT_EQ(b.hmax, 1e99);
    EXPECT_EQ(b.geometryFormatType, input::GeometryFormatType::None);
    EXPECT_TRUE(b.predefinedGeometryParameters.empty());
    EXPECT_EQ(b.meshRefinementParameters.meshRefinementIterations, 3);
}

// Copying requires the bottom electrode to be enabled. When it is not, the path stays empty and
// the refinement settings stay at their defaults, factor 3 and OneMinus, although the top holds 2
// and Max.
TEST(SimulationParameters, OnlyTopEnabledLeavesTheBottomAlone)
{
    input::SimulationParameters p = twoMeshes();
    p.bottomElectrode.enabled = false;
    p.copyTopMeshSettingsToBottom();
    const auto& b = p.bottomElectrode.mesh;
    EXPECT_EQ(b.meshSource, input::MeshSource::Import);
    EXPECT_TRUE(b.meshPath.empty());
    EXPECT_EQ(b.meshRefinementParameters.meshRefinementFactor, 3.0);
    EXPECT_EQ(b.meshRefinementParameters.combinationMethod, input::MeshRefinementCombinationMethod::OneMinus);
}

} // namespace
