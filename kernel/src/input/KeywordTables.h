/*
 * Offers the lookup from input words to enum values in three layers: the tables, the message for
 * an unknown word, and readers that combine the two. The template overload of the message function
 * is defined at the end, so that it can be instantiated for whichever enum a table holds. It only
 * joins the keys and hands the text to the string overload, which holds the wording. Because the
 * tables are built by dynamic initialization, static initializers of other source files must not
 * rely on them.
 */
#pragma once

#include "input/Enumerations.h"
#include "model/Vocabulary.h"

#include <map>
#include <string>

// Keyword tables of the input layer: built once before main, read-only afterwards.

namespace input {
// The extern is essential: without it, each source file that includes this header would define a
// separate const object instead of naming the shared one.
extern const std::map<std::string, model::PdeType> pdeTypeKeywords;
extern const std::map<std::string, model::SolutionQuantity> solutionQuantityKeywords;
extern const std::map<std::string, model::BoundaryGeomType> boundaryGeomTypeKeywords;

// The enums from here on belong to the input namespace, while the three above come from the model
// vocabulary.
extern const std::map<std::string, NonlinearSolverType> nonlinearSolverTypeKeywords;
extern const std::map<std::string, CouplingMethod> couplingMethodKeywords;
// Both law tables contain "none", but with different enum types, so a value read from one cannot
// be stored as the other law by mistake.
extern const std::map<std::string, ElectricCouplingLaw> electricCouplingLawKeywords;
extern const std::map<std::string, ThermalCouplingLaw> thermalCouplingLawKeywords;
extern const std::map<std::string, NormType> normTypeKeywords;
extern const std::map<std::string, ConvergenceType> convergenceTypeKeywords;
extern const std::map<std::string, Component> componentKeywords;
extern const std::map<std::string, CharacterizationType> characterizationTypeKeywords;
extern const std::map<std::string, ImportedJVTFileType> importedJVTFileTypeKeywords;
extern const std::map<std::string, RobinBCFunctionType> robinBCFunctionTypeKeywords;
extern const std::map<std::string, RobinBCFluxType> robinBCFluxTypeKeywords;
extern const std::map<std::string, MeshRefinementCombinationMethod> meshRefinementCombinationMethodKeywords;
extern const std::map<std::string, MeshFormatType> meshFormatTypeKeywords;
extern const std::map<std::string, GeometryFormatType> geometryFormatTypeKeywords;
extern const std::map<std::string, TimeIntegrationMode> timeIntegrationModeKeywords;
extern const std::map<std::string, CouplingConditionType> couplingConditionTypeKeywords;
extern const std::map<std::string, MaterialConditionType> materialConditionTypeKeywords;
extern const std::map<std::string, OutputConditionType> outputConditionTypeKeywords;

// The message for a keyword that is not in a table: the label, the keyword as
// given and every accepted keyword in table order.
template <typename E>
std::string unknownKeywordMessage(const std::string& label, const std::string& keyword,
                                  const std::map<std::string, E>& table);
// `keywordList` should end with a space, since the closing brace is appended straight after it;
// the template overload builds it that way.
std::string unknownKeywordMessage(const std::string& label, const std::string& keyword, const std::string& keywordList);
} // namespace input

namespace input::json {
// Each reader stores the keyword's value in `out`; an unknown keyword leaves
// `out` unchanged and throws std::invalid_argument. The two-argument forms
// supply the label of the reader's only use.
void readCouplingMethod(const std::string& label, const std::string& keyword, CouplingMethod& out);
// The fixed label serves the error text only; use the form above when the message should name
// another place in the input.
void readCouplingMethod(const std::string& keyword, CouplingMethod& out);
// Exists only with a label, so that each caller states which entry the law was read from.
void readElectricCouplingLaw(const std::string& label, const std::string& keyword, ElectricCouplingLaw& out);
void readThermalCouplingLaw(const std::string& label, const std::string& keyword, ThermalCouplingLaw& out);
void readThermalCouplingLaw(const std::string& keyword, ThermalCouplingLaw& out);
void readImportedJVTFileType(const std::string& label, const std::string& keyword, ImportedJVTFileType& out);
void readImportedJVTFileType(const std::string& keyword, ImportedJVTFileType& out);
void readConvergenceType(const std::string& label, const std::string& keyword, ConvergenceType& out);
void readConvergenceType(const std::string& keyword, ConvergenceType& out);
void readNormType(const std::string& label, const std::string& keyword, NormType& out);
void readNormType(const std::string& keyword, NormType& out);
void readNonlinearSolverType(const std::string& label, const std::string& keyword, NonlinearSolverType& out);
void readNonlinearSolverType(const std::string& keyword, NonlinearSolverType& out);
// Reads a Component through componentKeywords; the longer name says what the component is used
// for.
void readCharacterizationComponent(const std::string& label, const std::string& keyword, Component& out);
void readCharacterizationComponent(const std::string& keyword, Component& out);
void readMeshFormatType(const std::string& label, const std::string& keyword, MeshFormatType& out);
void readMeshFormatType(const std::string& keyword, MeshFormatType& out);
void readGeometryFormatType(const std::string& label, const std::string& keyword, GeometryFormatType& out);
void readGeometryFormatType(const std::string& keyword, GeometryFormatType& out);
void readTimeIntegrationMode(const std::string& label, const std::string& keyword, TimeIntegrationMode& out);
void readTimeIntegrationMode(const std::string& keyword, TimeIntegrationMode& out);
// Adding a method means extending the enum and the table; this signature can stay as it is.
void readMeshRefinementCombinationMethod(const std::string& label, const std::string& keyword,
                                         MeshRefinementCombinationMethod& out);
void readMeshRefinementCombinationMethod(const std::string& keyword, MeshRefinementCombinationMethod& out);
void readRobinBCFluxType(const std::string& label, const std::string& keyword, RobinBCFluxType& out);
void readRobinBCFluxType(const std::string& keyword, RobinBCFluxType& out);
void readRobinBCFunctionType(const std::string& label, const std::string& keyword, RobinBCFunctionType& out);
void readRobinBCFunctionType(const std::string& keyword, RobinBCFunctionType& out);
void readBoundaryGeomType(const std::string& label, const std::string& keyword, model::BoundaryGeomType& out);
void readBoundaryGeomType(const std::string& keyword, model::BoundaryGeomType& out);
void readCouplingConditionType(const std::string& label, const std::string& keyword, CouplingConditionType& out);
void readCouplingConditionType(const std::string& keyword, CouplingConditionType& out);
void readMaterialConditionType(const std::string& label, const std::string& keyword, MaterialConditionType& out);
void readMaterialConditionType(const std::string& keyword, MaterialConditionType& out);
void readOutputConditionType(const std::string& label, const std::string& keyword, OutputConditionType& out);
void readOutputConditionType(const std::string& keyword, OutputConditionType& out);
} // namespace input::json

// Display names and dimensions, read by value (an absent key throws std::out_of_range).
extern const std::map<int, std::string> solutionQuantityNames;
// The keys run from 0, "None", to 16 without a gap.
extern const std::map<int, std::string> characterizationQuantityNames;
// Has no entry for 0: at(0) throws here, while in solutionQuantityNames it yields "None".
extern const std::map<int, int> solutionQuantityDimensions;

// Name of the subdomain filled by the law keys at the top of the electric coupling,
// and the material name of regions without a material condition.
extern const std::string defaultSubdomainName;

// Defined outside the namespace under its qualified name, which requires the earlier declaration.
// The body has to be in the header, because the including files instantiate it for their own enum
// types.
template <typename E>
std::string input::unknownKeywordMessage(const std::string& label, const std::string& keyword,
                                         const std::map<std::string, E>& table)
{
    std::string list;
    // Iteration follows the sorted keys, so the message does not depend on the order in which the
    // table was written.
    for (const auto& entry : table) {
        list += entry.first;
        // Added after the last key too. The table of norms gives "L1 L2 LMax RMS ", and an empty
        // table gives an empty list.
        list += ' ';
    }
    // The std::string argument selects the non-template overload, since no map type can be deduced
    // from it; the template does not call itself.
    return unknownKeywordMessage(label, keyword, list);
}
