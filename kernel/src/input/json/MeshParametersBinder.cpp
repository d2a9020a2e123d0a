/*
 * Reads one mesh object into a MeshParameters record through tables of keys, with nested tables
 * for the import and geometry objects that fill the same record. Setters run in document order, so
 * of "generate", "import" and "geometry" the last one present decides the mesh source. Boundary
 * definitions and conditions come from a file or from an inline object, and all four keys pass the
 * same conditionParameters to their parser.
 */
#include "input/json/MeshParametersBinder.h"

#include "core/FileSystemHelpers.h"
#include "input/KeywordTables.h"
#include "input/json/BoundaryDefinitionsParser.h"
#include "input/json/ConditionsParser.h"
#include "input/json/JsonBinder.h"
#include "input/json/MeshRefinementParametersBinder.h"

namespace input::json {

// The identifier and the thickness are not stored in the record; they are only handed on to the
// boundary and condition parsers.
MeshParametersBinder::MeshParametersBinder(const boost::filesystem::path& inputFilePath, int meshIdentifier,
                                           double electrodeThickness)
    : inputFilePath(inputFilePath), meshIdentifier(meshIdentifier), electrodeThickness(electrodeThickness)
{
}

boost::filesystem::path MeshParametersBinder::resolved(const input::json::Value& value) const
{
    // A value that is not a string raises the wrong-kind error before any path is built.
    return resolvePath(boost::filesystem::path(value.get_str()), inputFilePath);
}

MeshParameters MeshParametersBinder::parse(const input::json::Object& object)
{
    using Record = MeshParameters;
    // No key at this level is required, so an empty object returns the record as it was
    // constructed.
    Record mesh;
    JsonBinder<Record> binder;
    // The generator takes no settings: whatever the object holds is not looked at.
    binder.bind("generate", false, [](Record& m, const input::json::Value& v) {
        // Called for its check alone: a value that is not an object raises an error before the
        // mesh source is changed.
        v.get_obj();
        m.meshSource = MeshSource::Generate;
        m.meshFormatType = MeshFormatType::Gmsh;
    });
    binder.bind("import", false, [this](Record& m, const input::json::Value& v) {
        const input::json::Object& import = v.get_obj();
        m.meshSource = MeshSource::Import;
        // The nested binder reports its own keys and the outer one adds "import": without
        // "meshPath" the text is "invalid 'import' object", then "missing object 'meshPath'" on
        // the next line.
        parseImport(import, m);
    });
    binder.bind("geometry", false, [this](Record& m, const input::json::Value& v) {
        const input::json::Object& geometry = v.get_obj();
        m.meshSource = MeshSource::Geometry;
        parseGeometry(geometry, m);
    });
    binder.bind("zPosition", false, [](Record& m, const input::json::Value& v) { m.zPosition = v.get_real(); });
    binder.bind("boundaryDefinitions", false, [this](Record& m, const input::json::Value& v) {
        // The resolved path is recorded and also parsed at once, so an std::invalid_argument
        // raised for the file's content is reported under this key.
        const boost::filesystem::path path = resolved(v);
        m.boundaryDefinitionsPath = path.wstring();
        BoundaryDefinitionsParser(meshIdentifier, inputFilePath).parseFile(path, m.conditionParameters);
    });
    binder.bind("conditions", false, [this](Record& m, const input::json::Value& v) {
        const boost::filesystem::path path = resolved(v);
        m.conditionsPath = path.wstring();
        ConditionsParser(meshIdentifier, electrodeThickness).parseFile(path, m.conditionParameters);
    });
    // The inline form uses the same parser and target as the file form, but records no path.
    binder.bind("boundaryDefinitionsList", false, [this](Record& m, const input::json::Value& v) {
        BoundaryDefinitionsParser(meshIdentifier, inputFilePath).parseObject(v.get_obj(), m.conditionParameters);
    });
    binder.bind("conditionsList", false, [this](Record& m, const input::json::Value& v) {
        ConditionsParser(meshIdentifier, electrodeThickness).parseObject(v.get_obj(), m.conditionParameters);
    });
    binder.bind("meshRefinementParameters", false, [](Record& m, const input::json::Value& v) {
        MeshRefinementParametersBinder().parse(v.get_obj(), m.meshRefinementParameters);
    });
    binder.parse(mesh, object);
    return mesh;
}

void MeshParametersBinder::parseImport(const input::json::Object& object, MeshParameters& mesh)
{
    using Record = MeshParameters;
    JsonBinder<Record> binder;
    binder.bind("type", true, [](Record& m, const input::json::Value& v) {
        readMeshFormatType("mesh format type", v.get_str(), m.meshFormatType);
    });
    binder.bind("meshPath", true,
                [this](Record& m, const input::json::Value& v) { m.meshPath = resolved(v).wstring(); });
    // The unit is kept as text; no length is converted here.
    binder.bind("meshLengthUnit", true, [](Record& m, const input::json::Value& v) { m.meshLengthUnit = v.get_str(); });
    binder.bind("tagMappingPath", false,
                [this](Record& m, const input::json::Value& v) { m.tagMappingPath = resolved(v).wstring(); });
    binder.parse(mesh, object);
}

void MeshParametersBinder::parseGeometry(const input::json::Object& object, MeshParameters& mesh)
{
    using Record = MeshParameters;
    JsonBinder<Record> binder;
    binder.bind("type", true, [](Record& m, const input::json::Value& v) {
        readGeometryFormatType("geometry format type", v.get_str(), m.geometryFormatType);
    });
    // Goes into meshPath, the field an imported mesh uses too, so meshSource has to be consulted
    // to know which kind of file it names.
    binder.bind("geometryPath", false,
                [this](Record& m, const input::json::Value& v) { m.meshPath = resolved(v).wstring(); });
    binder.bind("meshLengthUnit", true, [](Record& m, const input::json::Value& v) { m.meshLengthUnit = v.get_str(); });
    binder.bind("meshTool", true, [](Record& m, const input::json::Value& v) { m.meshTool = v.get_str(); });
    // get_real takes 1 as well as 1.0. maxnodes below is stricter: 1e5 counts as a real because of
    // its exponent and is refused by get_int.
    binder.bind("hmin", true, [](Record& m, const input::json::Value& v) { m.hmin = v.get_real(); });
    binder.bind("hmax", true, [](Record& m, const input::json::Value& v) { m.hmax = v.get_real(); });
    binder.bind("maxnodes", true, [](Record& m, const input::json::Value& v) { m.maxnodes = v.get_int(); });
    binder.bind("predefinedGeometryName", false,
                [](Record& m, const input::json::Value& v) { m.predefinedGeometryName = v.get_str(); });
    binder.bind("predefinedGeometryParameters", false, [](Record& m, const input::json::Value& v) {
        // Elements are appended in array order. For one that is not a string, the noted key path
        // ends at this key and does not give the element's index.
        for (const input::json::Value& element : v.get_array())
            m.predefinedGeometryParameters.push_back(element.get_str());
    });
    binder.parse(mesh, object);
}

} // namespace input::json
