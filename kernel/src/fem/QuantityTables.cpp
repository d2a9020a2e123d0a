/*
 * Looks up a quantity's dimension and display name in tables keyed by the enum's integer value.
 * Both functions search with find and throw the same message when the entry is missing, so an
 * unknown quantity yields no default.
 */
#include "fem/QuantityTables.h"

#include <stdexcept>

#include "fem/Vocabulary.h"
#include "input/KeywordTables.h"

namespace fem {

namespace {

const char* const missingKey = "invalid map<K, T> key";

} // namespace

unsigned getSolutionQuantityDimension(SolutionQuantity quantity)
{
    const auto it = solutionQuantityDimensions.find(static_cast<int>(quantity));
    if (it == solutionQuantityDimensions.end())
        throw std::out_of_range(missingKey);
    return static_cast<unsigned>(it->second);
}

const std::string& getSolutionQuantityName(SolutionQuantity quantity)
{
    const auto it = solutionQuantityNames.find(static_cast<int>(quantity));
    if (it == solutionQuantityNames.end())
        throw std::out_of_range(missingKey);
    return it->second;
}

} // namespace fem
