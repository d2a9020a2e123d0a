/*
 * Translates the words of an input file into enum values and composes the error for a word that is
 * not known. Each reader passes its table, a label, the keyword and the target to one shared
 * lookup, which either stores the value or throws with the list of accepted keywords. The
 * two-argument readers only add a fixed label and forward to the three-argument ones. Constants
 * with integer keys at the end give display names and dimensions. The file's own header must stay
 * included, since its extern declarations give these const objects external linkage.
 */
#include "input/KeywordTables.h"
#include "model/Vocabulary.h"

#include <stdexcept>

namespace input {
// Matching is exact and case-sensitive in this and the following tables: "electricTransfer" is
// found, "electrictransfer" is not.
const std::map<std::string, model::PdeType> pdeTypeKeywords = {{"electricTransfer", model::PdeType::ElectricTransfer},
                                                               {"thermalTransfer", model::PdeType::ThermalTransfer}};

// Keys must stay unique within a table: a std::map built from a list with a repeated key keeps one
// entry and drops the other without an error.
const std::map<std::string, model::SolutionQuantity> solutionQuantityKeywords = {
    {"potential", model::SolutionQuantity::Potential}, {"temperature", model::SolutionQuantity::Temperature}};

const std::map<std::string, model::BoundaryGeomType> boundaryGeomTypeKeywords = {
    {"vertex", model::BoundaryGeomType::Vertex},
    {"line", model::BoundaryGeomType::Line},
    {"surface", model::BoundaryGeomType::Surface}};

// A new solver needs its enumerator and a row here; the reader and its error text then pick it up
// without further change.
const std::map<std::string, NonlinearSolverType> nonlinearSolverTypeKeywords = {
    {"newton", NonlinearSolverType::Newton},
    {"powell-dog-leg", NonlinearSolverType::PowellDogLeg},
    {"levenberg-marquardt", NonlinearSolverType::LevenbergMarquardt}};

// "none" is an explicit choice here and in the two law tables below; without its row the reader
// would refuse the word.
const std::map<std::string, CouplingMethod> couplingMethodKeywords = {
    {"none", CouplingMethod::None},
    {"piccard", CouplingMethod::Piccard},
    {"full-newton", CouplingMethod::FullNewton},
    {"single-thermal", CouplingMethod::SingleThermal},
    {"piccard-thermal", CouplingMethod::PiccardThermal},
    {"full-piccard-thermal", CouplingMethod::FullPiccardThermal},
    {"full-newton-thermal", CouplingMethod::FullNewtonThermal},
    {"full-newton-thermal-l", CouplingMethod::FullNewtonThermalL}};

// The order of the rows has no effect, since std::map sorts by key: an error message lists
// "altazin-oled" first and "ohm" last, although "none" is written first here.
const std::map<std::string, ElectricCouplingLaw> electricCouplingLawKeywords = {
    {"none", ElectricCouplingLaw::None},
    {"ohm", ElectricCouplingLaw::Ohm},
    {"mott-gurney", ElectricCouplingLaw::MottGurney},
    {"diode-model", ElectricCouplingLaw::DiodeModel},
    {"mott-gurney-arrhenius", ElectricCouplingLaw::MottGurneyArrhenius},
    {"altazin-oled", ElectricCouplingLaw::AltazinOled},
    {"altazin-opv", ElectricCouplingLaw::AltazinOpv},
    {"lanz-sipv", ElectricCouplingLaw::LanzSipv},
    {"local-jv-file", ElectricCouplingLaw::LocalJvFile},
    {"local-temp-jv-file", ElectricCouplingLaw::LocalTempJvFile},
    {"math-expression", ElectricCouplingLaw::MathExpression}};

// Both kinds of coupling come in an "-oled" and an "-opv" variant. The suffix is required:
// "joule-heating-only" alone is not a keyword.
const std::map<std::string, ThermalCouplingLaw> thermalCouplingLawKeywords = {
    {"none", ThermalCouplingLaw::None},
    {"joule-heating-only-oled", ThermalCouplingLaw::JouleHeatingOnlyOled},
    {"joule-heating-only-opv", ThermalCouplingLaw::JouleHeatingOnlyOpv},
    {"full-electrothermal-coupling-oled", ThermalCouplingLaw::FullElectrothermalCouplingOled},
    {"full-electrothermal-coupling-opv", ThermalCouplingLaw::FullElectrothermalCouplingOpv}};

const std::map<std::string, NormType> normTypeKeywords = {
    {"L1", NormType::L1}, {"L2", NormType::L2}, {"LMax", NormType::LMax}, {"RMS", NormType::RMS}};

// Each word combines two choices, absolute or relative and residual or solution update, and all
// four combinations have a row.
const std::map<std::string, ConvergenceType> convergenceTypeKeywords = {
    {"absolute-residual", ConvergenceType::AbsoluteResidual},
    {"relative-residual", ConvergenceType::RelativeResidual},
    {"absolute-solution-update", ConvergenceType::AbsoluteSolutionUpdate},
    {"relative-solution-update", ConvergenceType::RelativeSolutionUpdate}};

// Read through readCharacterizationComponent, whose name differs from that of the table and the
// enum.
const std::map<std::string, Component> componentKeywords = {{"topElectrode", Component::TopElectrode},
                                                            {"bottomElectrode", Component::BottomElectrode},
                                                            {"semiconductorStack", Component::SemiconductorStack}};

// One word can stand for several displayed quantities: "fluxCurrent" is a single type here, while
// characterizationQuantityNames has separate entries 1 and 2 for the top and the bottom electrode.
const std::map<std::string, CharacterizationType> characterizationTypeKeywords = {
    {"fluxCurrent", CharacterizationType::FluxCurrent},
    {"sourceCurrent", CharacterizationType::SourceCurrent},
    {"dissipation", CharacterizationType::Dissipation},
    {"electrodeArea", CharacterizationType::ElectrodeArea},
    {"sourcePower", CharacterizationType::SourcePower},
    {"totalPower", CharacterizationType::TotalPower},
    {"bcElectricCurrent", CharacterizationType::BcElectricCurrent},
    {"bcThermalFlux", CharacterizationType::BcThermalFlux},
    {"luminance", CharacterizationType::Luminance}};

const std::map<std::string, ImportedJVTFileType> importedJVTFileTypeKeywords = {
    {"CSV", ImportedJVTFileType::CSV},
    {"dulemKeyFigures", ImportedJVTFileType::DulemKeyFigures},
    {"torvikElectricFigures", ImportedJVTFileType::TorvikElectricFigures}};

const std::map<std::string, RobinBCFunctionType> robinBCFunctionTypeKeywords = {
    {"linear", RobinBCFunctionType::Linear},
    {"diode", RobinBCFunctionType::Diode},
    {"tabular", RobinBCFunctionType::Tabular},
    {"expression", RobinBCFunctionType::Expression}};

const std::map<std::string, RobinBCFluxType> robinBCFluxTypeKeywords = {
    {"total-flux", RobinBCFluxType::TotalFlux},
    {"flux-per-length", RobinBCFluxType::FluxPerLength},
    {"flux-per-area", RobinBCFluxType::FluxPerArea}};

const std::map<std::string, MeshRefinementCombinationMethod> meshRefinementCombinationMethodKeywords = {
    {"max", MeshRefinementCombinationMethod::Max}, {"one-minus", MeshRefinementCombinationMethod::OneMinus}};

// The underscore in "salome_unv" is part of the keyword; "salome-unv", in the hyphen style of
// other tables, does not match.
const std::map<std::string, MeshFormatType> meshFormatTypeKeywords = {{"gmsh", MeshFormatType::Gmsh},
                                                                      {"salome_unv", MeshFormatType::SalomeUnv}};

const std::map<std::string, GeometryFormatType> geometryFormatTypeKeywords = {
    {"dxf", GeometryFormatType::Dxf}, {"predefinedgeom", GeometryFormatType::PredefinedGeom}};

const std::map<std::string, TimeIntegrationMode> timeIntegrationModeKeywords = {
    {"transient", TimeIntegrationMode::Transient},
    {"steadyState", TimeIntegrationMode::SteadyState},
    {"direct", TimeIntegrationMode::Direct}};

// Here the absence of coupling is spelled "noCoupling", not "none" as in the tables for the
// coupling method and the laws.
const std::map<std::string, CouplingConditionType> couplingConditionTypeKeywords = {
    {"cellInterConnection", CouplingConditionType::CellInterConnection},
    {"shunt", CouplingConditionType::Shunt},
    {"noCoupling", CouplingConditionType::NoCoupling}};

// MaterialConditionType::None has no row, so no keyword can produce the value that
// MaterialConditionParameters::validate refuses.
const std::map<std::string, MaterialConditionType> materialConditionTypeKeywords = {
    {"metalGridSurface", MaterialConditionType::MetalGridSurface},
    {"metalGridLine", MaterialConditionType::MetalGridLine}};

// The "-node" ending belongs to the keyword; "solutionLine" alone is refused.
const std::map<std::string, OutputConditionType> outputConditionTypeKeywords = {
    {"solutionLine-node", OutputConditionType::SolutionLineNode},
    {"solutionVertex-node", OutputConditionType::SolutionVertexNode}};

// The closing brace follows the list directly, because the list already ends with a space. For
// label "norm" and keyword "L3" the text is: invalid 'norm' instance (L3), valid instances are {
// L1 L2 LMax RMS }.
std::string unknownKeywordMessage(const std::string& label, const std::string& keyword, const std::string& keywordList)
{
    return "invalid '" + label + "' instance (" + keyword + "), valid instances are { " + keywordList + "}";
}
} // namespace input

namespace {
// The one place where a keyword is matched; the readers below differ only in table and label. The
// enum type is deduced from both the table and `out`, so passing a table of another enum does not
// compile.
template <typename E>
void lookUp(const std::map<std::string, E>& table, const std::string& label, const std::string& keyword, E& out)
{
    const auto it = table.find(keyword);
    // Throws before the assignment below, which is what keeps the caller's value, for example a
    // default, intact on an unknown keyword.
    if (it == table.end())
        throw std::invalid_argument(input::unknownKeywordMessage(label, keyword, table));
    out = it->second;
}
} // namespace

namespace input::json {
// The label appears only in the error text and has no influence on the match, so a caller can name
// the input key it is reading.
void readCouplingMethod(const std::string& label, const std::string& keyword, CouplingMethod& out)
{
    lookUp(couplingMethodKeywords, label, keyword, out);
}
void readCouplingMethod(const std::string& keyword, CouplingMethod& out)
{
    // Three arguments select the overload above, so this is a forward and not a recursion. The
    // same holds for the other two-argument readers.
    readCouplingMethod("coupling method", keyword, out);
}

// Has no form with a fixed label, unlike the other readers, so the caller must supply one.
void readElectricCouplingLaw(const std::string& label, const std::string& keyword, ElectricCouplingLaw& out)
{
    lookUp(electricCouplingLawKeywords, label, keyword, out);
}

void readThermalCouplingLaw(const std::string& label, const std::string& keyword, ThermalCouplingLaw& out)
{
    lookUp(thermalCouplingLawKeywords, label, keyword, out);
}
void readThermalCouplingLaw(const std::string& keyword, ThermalCouplingLaw& out)
{
    readThermalCouplingLaw("thermal coupling law", keyword, out);
}

// The accepted words mix styles: "CSV" must be in capitals, the others start with a lowercase
// letter.
void readImportedJVTFileType(const std::string& label, const std::string& keyword, ImportedJVTFileType& out)
{
    lookUp(importedJVTFileTypeKeywords, label, keyword, out);
}
void readImportedJVTFileType(const std::string& keyword, ImportedJVTFileType& out)
{
    readImportedJVTFileType("imported JVT file type", keyword, out);
}

// Accepts one criterion per call; a combination such as "absolute-residual relative-residual" is a
// single unknown keyword and throws.
void readConvergenceType(const std::string& label, const std::string& keyword, ConvergenceType& out)
{
    lookUp(convergenceTypeKeywords, label, keyword, out);
}
void readConvergenceType(const std::string& keyword, ConvergenceType& out)
{
    readConvergenceType("convergence type", keyword, out);
}

void readNormType(const std::string& label, const std::string& keyword, NormType& out)
{
    lookUp(normTypeKeywords, label, keyword, out);
}
// With "RMS" this stores NormType::RMS; with "rms" it throws and the label "norm" shows up in the
// message.
void readNormType(const std::string& keyword, NormType& out) { readNormType("norm", keyword, out); }

void readNonlinearSolverType(const std::string& label, const std::string& keyword, NonlinearSolverType& out)
{
    lookUp(nonlinearSolverTypeKeywords, label, keyword, out);
}
void readNonlinearSolverType(const std::string& keyword, NonlinearSolverType& out)
{
    readNonlinearSolverType("non-linear solver", keyword, out);
}

void readCharacterizationComponent(const std::string& label, const std::string& keyword, Component& out)
{
    lookUp(componentKeywords, label, keyword, out);
}
void readCharacterizationComponent(const std::string& keyword, Component& out)
{
    readCharacterizationComponent("characterization component", keyword, out);
}

// Yields only the format named by the keyword; no file name or extension is looked at here.
void readMeshFormatType(const std::string& label, const std::string& keyword, MeshFormatType& out)
{
    lookUp(meshFormatTypeKeywords, label, keyword, out);
}
void readMeshFormatType(const std::string& keyword, MeshFormatType& out)
{
    readMeshFormatType("mesh format type", keyword, out);
}

void readGeometryFormatType(const std::string& label, const std::string& keyword, GeometryFormatType& out)
{
    lookUp(geometryFormatTypeKeywords, label, keyword, out);
}
void readGeometryFormatType(const std::string& keyword, GeometryFormatType& out)
{
    readGeometryFormatType("geometry format type", keyword, out);
}

// The keyword "steadyState" is in camel case, so a hyphenated "steady-state" throws.
void readTimeIntegrationMode(const std::string& label, const std::string& keyword, TimeIntegrationMode& out)
{
    lookUp(timeIntegrationModeKeywords, label, keyword, out);
}
void readTimeIntegrationMode(const std::string& keyword, TimeIntegrationMode& out)
{
    readTimeIntegrationMode("time integration mode", keyword, out);
}

void readMeshRefinementCombinationMethod(const std::string& label, const std::string& keyword,
                                         MeshRefinementCombinationMethod& out)
{
    lookUp(meshRefinementCombinationMethodKeywords, label, keyword, out);
}
void readMeshRefinementCombinationMethod(const std::string& keyword, MeshRefinementCombinationMethod& out)
{
    // This label starts with a capital letter, unlike the other fixed labels, and is quoted in the
    // error text exactly as written here.
    readMeshRefinementCombinationMethod("Mesh refinement combination method", keyword, out);
}

void readRobinBCFluxType(const std::string& label, const std::string& keyword, RobinBCFluxType& out)
{
    lookUp(robinBCFluxTypeKeywords, label, keyword, out);
}
void readRobinBCFluxType(const std::string& keyword, RobinBCFluxType& out)
{
    readRobinBCFluxType("robin bc flux type", keyword, out);
}

void readRobinBCFunctionType(const std::string& label, const std::string& keyword, RobinBCFunctionType& out)
{
    lookUp(robinBCFunctionTypeKeywords, label, keyword, out);
}
void readRobinBCFunctionType(const std::string& keyword, RobinBCFunctionType& out)
{
    readRobinBCFunctionType("robin bc function type", keyword, out);
}

// The enum comes from the model namespace while its table belongs to the input layer; the lookup
// works the same for both.
void readBoundaryGeomType(const std::string& label, const std::string& keyword, model::BoundaryGeomType& out)
{
    lookUp(input::boundaryGeomTypeKeywords, label, keyword, out);
}
void readBoundaryGeomType(const std::string& keyword, model::BoundaryGeomType& out)
{
    readBoundaryGeomType("boundary geometry type", keyword, out);
}

void readCouplingConditionType(const std::string& label, const std::string& keyword, CouplingConditionType& out)
{
    lookUp(couplingConditionTypeKeywords, label, keyword, out);
}
void readCouplingConditionType(const std::string& keyword, CouplingConditionType& out)
{
    readCouplingConditionType("coupling condition type", keyword, out);
}

// Only sets the type; the rest of a material condition is checked by its own validate.
void readMaterialConditionType(const std::string& label, const std::string& keyword, MaterialConditionType& out)
{
    lookUp(materialConditionTypeKeywords, label, keyword, out);
}
void readMaterialConditionType(const std::string& keyword, MaterialConditionType& out)
{
    readMaterialConditionType("material condition type", keyword, out);
}

void readOutputConditionType(const std::string& label, const std::string& keyword, OutputConditionType& out)
{
    lookUp(outputConditionTypeKeywords, label, keyword, out);
}
void readOutputConditionType(const std::string& keyword, OutputConditionType& out)
{
    readOutputConditionType("output condition type", keyword, out);
}
} // namespace input::json

// Unlike the keyword tables, this and the following constants are in the global namespace and have
// integer keys, so an enum value has to be converted to int before a lookup.
const std::map<int, std::string> solutionQuantityNames = {{0, "None"}, {1, "Potential"}, {2, "Temperature"}};

// The keys are the contract with the callers: changing a number attaches the name to another
// quantity, while changing a text alters only what is displayed. Where a quantity exists for both
// electrodes, the top one has the lower number, as with 3 and 4.
const std::map<int, std::string> characterizationQuantityNames = {
    {0, "None"},
    {1, "Flux Current Top Electrode"},
    {2, "Flux Current Bottom Electrode"},
    {3, "Source Current Top Electrode"},
    {4, "Source Current Bottom Electrode"},
    {5, "Dissipation Top Electrode"},
    {6, "Dissipation Bottom Electrode"},
    {7, "Dissipation Semiconductor"},
    {8, "Electrode area"},
    {9, "Power per area"},
    {10, "Source Power"},
    {11, "Total Power"},
    {12, "Boundary condition electric current top electrode"},
    {13, "Boundary condition electric current bottom electrode"},
    {14, "Boundary condition thermal flux top electrode"},
    {15, "Boundary condition thermal flux bottom electrode"},
    {16, "Luminance"}};

// Covers the quantities 1 and 2, both with dimension 1. There is no entry for 0, although
// solutionQuantityNames has one.
const std::map<int, int> solutionQuantityDimensions = {{1, 1}, {2, 1}};

// Initialized during startup like the tables, so static initializers in other source files must
// not depend on it.
const std::string defaultSubdomainName = "electrode";
