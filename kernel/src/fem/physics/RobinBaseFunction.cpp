/*
 * Builds the flux function a Robin record asks for, with coefficients brought to SI first where a
 * unit comes with them. The function returned knows nothing of flux type or geometry;
 * RobinCondition multiplies its value and derivative by a scale afterwards. An exception raised
 * while building leaves createRobinFunction() and thus the RobinCondition constructor, unlike the
 * stored conversion errors of the Dirichlet and Neumann conditions.
 */
#include "fem/physics/RobinBaseFunction.h"

#include <stdexcept>
#include <vector>

#include "fem/physics/RobinDiodeFunction.h"
#include "fem/physics/RobinExpressionFunction.h"
#include "fem/physics/RobinLinearFunction.h"
#include "fem/physics/RobinTabularFunction.h"
#include "input/RobinConditionParameters.h"
#include "units/UnitHelper.h"

namespace fem {

namespace {

std::vector<double> toSI(const std::vector<double>& values, const std::string& unit)
{
    std::vector<double> result;
    result.reserve(values.size());
    for (double v : values)
        result.push_back(UnitHelper::convertToSI(v, unit));
    return result;
}

} // namespace

std::unique_ptr<RobinBaseFunction> createRobinFunction(const input::RobinConditionParameters& p)
{
    switch (p.type) {
    case input::RobinBCFunctionType::Linear: {
        const auto& lin = p.linearParameters;
        return std::make_unique<RobinLinearFunction>(UnitHelper::convertToSI(lin.a, lin.aUnit),
                                                     UnitHelper::convertToSI(lin.b, lin.bUnit));
    }
    case input::RobinBCFunctionType::Diode: {
        const auto& d = p.diodeModelParameters;
        // These quantities carry their own units and convert themselves; the ideality factor is a
        // pure number.
        return std::make_unique<RobinDiodeFunction>(
            d.darkSaturationCurrent.getValueSI(), d.shortCircuitCurrent.getValueSI(),
            d.parallelConductivity.getValueSI(), d.temperature.getValueSI(), d.idealityFactor);
    }
    case input::RobinBCFunctionType::Tabular: {
        const auto& t = p.tabularValues;
        // Each column has one unit for all its entries, so x and y are converted separately.
        return std::make_unique<RobinTabularFunction>(toSI(t.xValues, t.xUnit), toSI(t.yValues, t.yUnit),
                                                      t.tabularValuesFile);
    }
    case input::RobinBCFunctionType::Expression:
        // No conversion happens here: the expression's parameters are passed on with the numbers
        // as given.
        return std::make_unique<RobinExpressionFunction>(p.expressionParameters);
    default: throw std::runtime_error("Unsupported robin boundary condition function");
    }
}

} // namespace fem
