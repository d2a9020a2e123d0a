#pragma once

#include <boost/filesystem/path.hpp>

#include "input/ConditionParameters.h"
#include "input/Enumerations.h"
#include "input/json/JsonValue.h"
#include "model/Vocabulary.h"

namespace input::json {

// Reads the Dirichlet, Neumann and Robin conditions of one electrode mesh, from a
// boundary-definition file or from the same structure given inline.
class BoundaryDefinitionsParser {
public:
    // meshIdentifier: 1 top, 2 bottom electrode; inputFilePath: the simulation input file,
    // the base of the tabular value file names.
    BoundaryDefinitionsParser(int meshIdentifier, const boost::filesystem::path& inputFilePath);
    virtual ~BoundaryDefinitionsParser() = default;

    // Every failure leaves as std::runtime_error
    // "failed to parse boundary definitions (<path>) : <inner text>", logged.
    void parseFile(const boost::filesystem::path& path, ConditionParameters& conditions);
    void parseObject(const input::json::Object& object, ConditionParameters& conditions);

    void parseEntry(const input::json::Object& object, model::PdeType pdeType, model::SolutionQuantity solutionQuantity,
                    ConditionParameters& conditions);
    RobinConditionParameters parseRobin(const input::json::Object& object);
    // Setter of "tabularValuesFile": resolves the name and reads the two-column table.
    void readTabularValuesFile(const input::json::Value& value, RobinConditionParameters::TabularValues& tabular);

private:
    void parseQuantityLevel(const input::json::Object& object, model::PdeType pdeType, ConditionParameters& conditions);
    void parseBoundaries(const input::json::Object& object, model::PdeType pdeType,
                         model::SolutionQuantity solutionQuantity, ConditionParameters& conditions);

    int meshIdentifier;
    boost::filesystem::path inputFilePath;
};

} // namespace input::json
