/*
 * Holds a boundary flux that depends on the solution, in one of several forms. The parameter
 * blocks for the linear, diode, tabular and expression forms sit side by side in each object, and
 * type tells which form is meant. The condition's validate looks at none of these blocks.
 */
#pragma once

#include "input/BaseConditionParameters.h"
#include "input/DiodeModelParameters.h"
#include "input/ExpressionSingleParameter.h"
#include "model/Vocabulary.h"
#include "units/LengthUnit.h"

#include <vector>

namespace input {

// Flux as a function of the solution on a boundary.
class RobinConditionParameters {
public:
    struct LinearFunctionParameters {
        double a = 0.0;
        double b = 0.0;
        std::string aUnit;
        std::string bUnit;
    };

    using DiodeModelParameters = input::DiodeModelParameters;

    struct TabularValues {
        std::string tabularValuesFile;
        std::vector<double> xValues;
        std::vector<double> yValues;
        std::string xUnit;
        std::string yUnit;
    };

    struct ExpressionParameters {
        using SingleParameter = ExpressionSingleParameter;
        std::string expression;
        std::string solutionParamName;
        std::vector<SingleParameter> parameters;
    };

    RobinConditionParameters(int geomtype, const std::string& identifier, int meshIdentifier, model::PdeType pdeType,
                             model::SolutionQuantity solutionQuantity);
    virtual ~RobinConditionParameters() = default;

    void validate() const;

    BaseConditionParameters base;
    // None is refused by validate for every mesh format.
    model::BoundaryGeomType geomtype = model::BoundaryGeomType::None;
    RobinBCFunctionType type = RobinBCFunctionType::Linear;
    RobinBCFluxType fluxType = RobinBCFluxType::FluxPerLength;
    // Must be non-zero for FluxPerArea; validate ignores it for the other flux types.
    units::LengthUnit stackThickness;
    LinearFunctionParameters linearParameters;
    DiodeModelParameters diodeModelParameters;
    TabularValues tabularValues;
    ExpressionParameters expressionParameters;
};

} // namespace input
