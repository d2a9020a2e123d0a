/*
 * Fills a Config from a JSON document through tables that map each key to a small function.
 * readConfigFile builds the top-level table, reads the document and parses it; the entries for
 * nested objects call the bind functions, which build a table of their own and parse their object
 * into the same Config. The path of the file travels down to the mesh cache table, where
 * resolvePath needs it. Values are stored as they are read, so after an exception the Config may
 * be partly filled.
 */
#include "input/ConfigFileReader.h"

#include <exception>

#include "core/logging/LogService.h"
#include "input/FileStreamInput.h"

namespace fs = boost::filesystem;
using core::Config;
using input::json::JsonBinder;
using input::json::Value;

// Explicit specialization for Config: constructing the binder with a path is what registers the
// top-level keys, while the nested functions start from a default-constructed binder and add their
// own.
template <>
JsonBinder<Config>::JsonBinder(const fs::path& file)
{
    bind("inputFormat", false, [](Config& c, const Value& v) { c.setInputFormat(v.get_str()); });
    bind("storageType", false, [](Config& c, const Value& v) { c.setStorageType(v.get_str()); });
    bind("sweeperType", false, [](Config& c, const Value& v) { c.setSweeperType(v.get_str()); });
    bind("meshTool", false, [](Config& c, const Value& v) { bindMeshToolConfig(v.get_obj(), c); });
    bind("exporter", false, [](Config& c, const Value& v) { bindExporterList(v, c); });
    // file is captured by value, so the stored function keeps its own copy and does not depend on
    // the lifetime of the caller's path.
    bind("meshCacheConfig", false, [file](Config& c, const Value& v) { bindMeshCacheConfig(v.get_obj(), c, file); });
    bind("processingConfig", false, [](Config& c, const Value& v) { bindProcessingConfig(v.get_obj(), c); });
    bind("enableSweepStepCache", false, [](Config& c, const Value& v) { c.enableSweepStepCache = v.get_bool(); });
}

void bindMeshToolConfig(const input::json::Object& object, Config& config)
{
    // Each key sets the same meshTool field, so with several tools in one object the last one
    // handled wins. Given gmsh and then salome, the tool is salome, but the gmsh paths stay set.
    JsonBinder<Config> binder;
    binder.bind("gmsh", false, [](Config& c, const Value& v) {
        c.meshTool = core::MeshTool::gmsh;
        bindGmshConfig(v.get_obj(), c);
    });
    // For salome and geometry the presence of the key is the whole setting; its value is not
    // looked at.
    binder.bind("salome", false, [](Config& c, const Value&) { c.meshTool = core::MeshTool::salome; });
    binder.bind("geometry", false, [](Config& c, const Value&) { c.meshTool = core::MeshTool::geometry; });
    binder.parse(config, object);
}

void bindGmshConfig(const input::json::Object& object, Config& config)
{
    JsonBinder<Config> binder;
    // Stored as written, unlike meshCachePath, which goes through resolvePath with the
    // configuration file's path.
    binder.bind("executablePath", false, [](Config& c, const Value& v) { c.executablePath = fs::path(v.get_str()); });
    binder.bind("executableName", true, [](Config& c, const Value& v) { c.executableName = v.get_str(); });
    binder.parse(config, object);
}

void bindMeshCacheConfig(const input::json::Object& object, Config& config, const fs::path& file)
{
    JsonBinder<Config> binder;
    // Values that do not fit their field are refused by the typed reads, never wrapped around.
    binder.bind("maxSize", false, [](Config& c, const Value& v) { c.maxSize = v.get_int64(); });
    binder.bind("minEntries", false, [](Config& c, const Value& v) { c.minEntries = v.get_int(); });
    binder.bind("maxEntries", false, [](Config& c, const Value& v) { c.maxEntries = v.get_int(); });
    binder.bind("meshCachePath", false,
                [file](Config& c, const Value& v) { c.meshCachePath = resolvePath(fs::path(v.get_str()), file); });
    binder.parse(config, object);
}

void bindProcessingConfig(const input::json::Object& object, Config& config)
{
    JsonBinder<Config> binder;
    binder.bind("precalculateStiffnessMatrices", false,
                [](Config& c, const Value& v) { c.precalculateStiffnessMatrices = v.get_bool(); });
    // The setting is text in the document; readDofInitializationType receives the field to fill
    // in.
    binder.bind("dofInitialization", false, [](Config& c, const Value& v) {
        core::readDofInitializationType("dof initilization type", v.get_str(), c.dofInitialization);
    });
    binder.parse(config, object);
}

void bindExporterList(const Value& value, Config& config)
{
    // Exporters are added in the order of the array, on top of those the Config already has.
    for (const Value& element : value.get_array()) {
        config.addExporter(element.get_str());
    }
}

void readConfigFile(const fs::path& file, Config& config)
{
    logging::LogService::log("parsing config file \"" + file.string() + "\"");
    // Built outside the try block, so only opening, reading and binding the document are logged as
    // parsing failures.
    JsonBinder<Config> binder(file);
    try {
        input::FileStreamInput input(file);
        Value document;
        input::json::readJsonValue(document, input.stream);
        binder.parse(config, document.get_obj());
    } catch (const std::exception& e) {
        logging::LogService::log(std::string("config file parsing exception : ") + e.what());
        // Rethrows the same exception object, so the caller sees its original type; the success
        // line below is then not logged.
        throw;
    }
    logging::LogService::log("successfully parsed config file");
}
