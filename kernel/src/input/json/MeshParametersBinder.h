#pragma once

#include <boost/filesystem/path.hpp>

#include "input/MeshParameters.h"
#include "input/json/JsonValue.h"

namespace input::json {

// Reads an electrode's "mesh" object: the mesh source, its settings, the electrode's
// conditions (from files or inline) and the refinement settings.
class MeshParametersBinder {
public:
    // meshIdentifier: 1 top, 2 bottom electrode; electrodeThickness in metres.
    MeshParametersBinder(const boost::filesystem::path& inputFilePath, int meshIdentifier, double electrodeThickness);
    virtual ~MeshParametersBinder() = default;

    MeshParameters parse(const input::json::Object& object);
    void parseImport(const input::json::Object& object, MeshParameters& mesh);
    void parseGeometry(const input::json::Object& object, MeshParameters& mesh);

private:
    // A path of the input, taken relative to the input file's directory.
    boost::filesystem::path resolved(const input::json::Value& value) const;

    boost::filesystem::path inputFilePath;
    int meshIdentifier;
    double electrodeThickness;
};

} // namespace input::json
