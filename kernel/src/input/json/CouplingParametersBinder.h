#pragma once

#include <boost/filesystem/path.hpp>

#include "input/CouplingParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads "couplingElectric". Minimal for now: the method and the convergence criterion of the
// coupling iteration; every law key is bound but refused as not built yet.
class CouplingParametersBinder {
public:
    explicit CouplingParametersBinder(const boost::filesystem::path& inputFilePath);
    virtual ~CouplingParametersBinder() = default;

    CouplingParameters parse(const json_spirit::Object& object) const;

private:
    // Base of the data files that the J-V records name.
    boost::filesystem::path inputFilePath;
};

} // namespace input::json
