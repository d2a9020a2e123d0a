/*
 * Holds one stored result and its cereal archive format. save and load must pass the same fields
 * in the same order, because a binary archive carries no field names. That order is not the
 * declaration order: unitStr is archived before valuesPerSubdomain but declared after it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/unordered_map.hpp>
#include <cereal/types/vector.hpp>

#include "storage/MeshDataType.h"
#include "storage/QuantityIdentifier.h"

namespace storage {

// One stored result: the values of one quantity on one mesh at one time step and iteration.
class Container {
public:
    Container();
    Container(const std::string& name, const QuantityIdentifier& quantityIdentifier, int32_t meshDataType,
              int32_t meshId, int32_t pdeType);
    Container(const Container&) = default;
    Container& operator=(const Container&) = default;
    virtual ~Container();

    template <class Archive>
    void save(Archive& ar, const std::uint32_t version) const
    {
        ar(name, quantityIdentifier, meshDataType, meshId, pdeType, timeStep, iteration, fieldValues, values, intValues,
           unitStr);
        // The per-subdomain map came with version 1 and is written last.
        if (version >= 1)
            ar(valuesPerSubdomain);
    }

    template <class Archive>
    void load(Archive& ar, const std::uint32_t version)
    {
        ar(name, quantityIdentifier, meshDataType, meshId, pdeType, timeStep, iteration, fieldValues, values, intValues,
           unitStr);
        // An archive of version 0 ends at unitStr, so the map keeps what the object held, which is
        // nothing for a fresh one.
        if (version >= 1)
            ar(valuesPerSubdomain);
    }

    std::string name;
    QuantityIdentifier quantityIdentifier;
    int32_t meshDataType = DOF_SET;
    int32_t meshId = 0;
    int32_t pdeType = 0;
    double timeStep = 0.0;
    uint32_t iteration = 0;
    std::vector<double> fieldValues;
    std::vector<double> values;
    std::vector<int32_t> intValues;
    std::unordered_map<std::string, double> valuesPerSubdomain;
    std::string unitStr;
};

} // namespace storage

// cereal writes this number into the archive and hands it back to load. A new field needs a higher
// number and its own version check.
CEREAL_CLASS_VERSION(storage::Container, 1)
