#pragma once

#include <boost/filesystem/path.hpp>

#include "input/ConditionParameters.h"
#include "input/Enumerations.h"
#include "input/json/JsonValue.h"
#include "model/Vocabulary.h"

namespace input::json {

// Reads the coupling, material and output conditions of one electrode mesh, from a
// conditions file or from the same structure given inline.
class ConditionsParser {
public:
    // meshIdentifier: 1 top, 2 bottom electrode; electrodeThickness in metres, turns a
    // material's conductivity into its sheet resistance.
    ConditionsParser(int meshIdentifier, double electrodeThickness);
    virtual ~ConditionsParser() = default;

    // Every failure leaves as std::runtime_error
    // "failed to parse conditions (<path>) : <inner text>", logged.
    void parseFile(const boost::filesystem::path& path, ConditionParameters& conditions);
    void parseObject(const input::json::Object& object, ConditionParameters& conditions);

    void parsePdeConditions(const input::json::Object& object, model::PdeType pdeType, ConditionParameters& conditions);
    void parseQuantityConditions(const input::json::Object& object, model::PdeType pdeType,
                                 model::SolutionQuantity solutionQuantity, ConditionParameters& conditions);
    void parseConditionEntry(const input::json::Object& object, model::PdeType pdeType,
                             model::SolutionQuantity solutionQuantity, ConditionParameters& conditions);

    CouplingConditionParameters parseCouplingCondition(const input::json::Object& object, model::PdeType pdeType,
                                                       model::SolutionQuantity solutionQuantity);
    MaterialConditionParameters parseMaterialCondition(const input::json::Object& object, model::PdeType pdeType,
                                                       model::SolutionQuantity solutionQuantity);
    OutputConditionParameters parseOutputCondition(const input::json::Object& object, model::PdeType pdeType,
                                                   model::SolutionQuantity solutionQuantity);

private:
    int meshIdentifier;
    double electrodeThickness;
};

} // namespace input::json
