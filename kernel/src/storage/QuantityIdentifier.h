/*
 * Identifies what a stored result contains through three integers, which are compared together and
 * archived together. The quantity type alone is what storage queries select on.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <cereal/cereal.hpp>

namespace storage {

// These numbers go into archives as plain integers, so renumbering one would give files already
// written another meaning.
enum QuantityType : int32_t {
    QUANTITY_NONE = 0,
    QUANTITY_SOLUTION = 1,
    QUANTITY_CHARACTERIZATION = 2,
    QUANTITY_OUTPUT_CONDITION = 3
};

// Display names of the quantity types.
extern const std::map<int32_t, std::string> quantityTypeNames;

class QuantityIdentifier {
public:
    QuantityIdentifier() = default;
    QuantityIdentifier(int32_t quantityType, int32_t solutionQuantity, int32_t characterizationQuantity)
        : quantityType(quantityType), solutionQuantity(solutionQuantity),
          characterizationQuantity(characterizationQuantity)
    {
    }
    QuantityIdentifier(const QuantityIdentifier&) = default;
    QuantityIdentifier& operator=(const QuantityIdentifier&) = default;
    virtual ~QuantityIdentifier();

    bool operator==(const QuantityIdentifier& other) const
    {
        return quantityType == other.quantityType && solutionQuantity == other.solutionQuantity &&
               characterizationQuantity == other.characterizationQuantity;
    }

    int32_t quantityType = 0;
    int32_t solutionQuantity = 0;
    int32_t characterizationQuantity = 0;
};

// save and load must keep the same field order. Both receive cereal's version but do not use it,
// so a new field would have to start checking it.
template <class Archive>
void save(Archive& ar, const QuantityIdentifier& q, const std::uint32_t /*version*/)
{
    ar(q.quantityType, q.solutionQuantity, q.characterizationQuantity);
}

template <class Archive>
void load(Archive& ar, QuantityIdentifier& q, const std::uint32_t /*version*/)
{
    ar(q.quantityType, q.solutionQuantity, q.characterizationQuantity);
}

} // namespace storage
