#pragma once

#include "input/MeshRefinementParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads an electrode's "meshRefinementParameters" object into the refinement record in place.
class MeshRefinementParametersBinder {
public:
    virtual ~MeshRefinementParametersBinder() = default;

    // Keys not given keep the record's values. After the walk the settings are checked
    // (iterations >= 0, factor > 0, 0 <= zero percentile < one percentile <= 1); a bad one
    // is an std::invalid_argument naming its key.
    void parse(const input::json::Object& object, MeshRefinementParameters& parameters);
};

} // namespace input::json
