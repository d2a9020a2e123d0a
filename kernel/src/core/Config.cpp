/*
 * Maps configuration keywords to enum values, sets the defaults of a run and checks the finished
 * configuration. The setters pass a label and their own field to an overloaded lookup, where the
 * field's type selects the keyword table. Setters reject unknown words at once, while validate
 * looks at files and number ranges and so belongs after all fields are set.
 */
#include "core/Config.h"

#include <stdexcept>

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace core {

// Initialisation order between source files is unspecified, so static objects elsewhere must not
// use these tables in their constructors.
const std::map<std::string, InputFormat> inputFormatKeywords = {
    {"json", InputFormat::json},
    {"xml", InputFormat::xml},
};
const std::map<std::string, StorageType> storageTypeKeywords = {
    {"memory", StorageType::memory},
    {"database", StorageType::database},
    {"file", StorageType::file},
};
const std::map<std::string, SweeperType> sweeperTypeKeywords = {
    {"simple", SweeperType::simple},
    {"thread", SweeperType::thread},
    {"mpi", SweeperType::mpi},
};
const std::map<std::string, ExporterType> exporterTypeKeywords = {
    {"vtk", ExporterType::vtk},
    {"cereal", ExporterType::cereal},
};
const std::map<std::string, DofInitializationType> dofInitializationTypeKeywords = {
    {"zero", DofInitializationType::zero},
    {"random_1", DofInitializationType::random_1},
    {"random_bcrange", DofInitializationType::random_bcrange},
    {"bcrange", DofInitializationType::bcrange},
};

namespace {

// One body serves all the tables. The value is written only on success, so a failed lookup leaves
// the caller's setting as it was.
template <class E>
void lookupKeyword(const std::map<std::string, E>& table, const std::string& label, const std::string& text, E& value)
{
    const auto found = table.find(text);
    if (found == table.end()) {
        std::string message = "invalid '" + label + "' instance (" + text + "), valid instances are { ";
        // The map iterates in sorted order, so the list is too: "yaml" as input format gives
        // "invalid 'input format' instance (yaml), valid instances are { json xml }".
        for (const auto& entry : table) {
            message += entry.first + " ";
        }
        throw std::invalid_argument(message + "}");
    }
    value = found->second;
}

} // namespace

void lookupConfigKeyword(const std::string& label, const std::string& text, InputFormat& value)
{
    lookupKeyword(inputFormatKeywords, label, text, value);
}

void lookupConfigKeyword(const std::string& label, const std::string& text, StorageType& value)
{
    lookupKeyword(storageTypeKeywords, label, text, value);
}

void lookupConfigKeyword(const std::string& label, const std::string& text, SweeperType& value)
{
    lookupKeyword(sweeperTypeKeywords, label, text, value);
}

void lookupConfigKeyword(const std::string& label, const std::string& text, ExporterType& value)
{
    lookupKeyword(exporterTypeKeywords, label, text, value);
}

void readDofInitializationType(const std::string& label, const std::string& text, DofInitializationType& value)
{
    lookupKeyword(dofInitializationTypeKeywords, label, text, value);
}

// The default maxSize is 10 * 1024 * 1024. The input file stays empty here, so validate fails
// until one is set.
Config::Config()
    : inputFormat(InputFormat::json), storageType(StorageType::file), meshTool(MeshTool::salome),
      sweeperType(SweeperType::simple), executableName("salome"), executablePath("."), outputDirectory("data"),
      maxSize(10485760), minEntries(3), maxEntries(100), meshCachePath("meshcache.db"),
      precalculateStiffnessMatrices(false), dofInitialization(DofInitializationType::zero), enableSweepStepCache(true)
{
}

Config::~Config() = default;

void Config::setInputFormat(const std::string& keyword) { lookupConfigKeyword("input format", keyword, inputFormat); }

void Config::setStorageType(const std::string& keyword) { lookupConfigKeyword("storage type", keyword, storageType); }

void Config::setSweeperType(const std::string& keyword) { lookupConfigKeyword("sweeper type", keyword, sweeperType); }

void Config::addExporter(const std::string& keyword)
{
    // The variable needs no start value, because the lookup either assigns it or throws before the
    // push_back. Repeated keywords are kept as repeated entries.
    ExporterType type;
    lookupConfigKeyword("exporter", keyword, type);
    exporter.push_back(type);
}

void Config::validate() const
{
    if (!fs::is_regular_file(fs::status(inputFile))) {
        throw std::invalid_argument("invalid input file (" + inputFile.string() + ")");
    }
    // Only gmsh has its executable checked; with the default tool the name and path are not looked
    // at. The directory is tested first so that the message names the part that is absent.
    if (meshTool == MeshTool::gmsh) {
        if (!fs::is_directory(fs::status(executablePath))) {
            throw std::invalid_argument("directory " + executablePath.string() + " does not exist");
        }
        const fs::path executable = executablePath / fs::path(executableName);
        if (!fs::is_regular_file(fs::status(executable))) {
            throw std::invalid_argument("mesh tool executable " + executable.string() + " does not exist");
        }
    }
    // The comparison is strict, so equal limits are refused: 3 and 100 pass, 100 and 100 do not.
    if (!(minEntries < maxEntries)) {
        throw std::invalid_argument("mesh cache minEntries (" + std::to_string(minEntries) +
                                    ") must be smaller than maxEntries (" + std::to_string(maxEntries) + ")");
    }
    if (minEntries < 0) {
        throw std::invalid_argument("mesh cache minEntries (" + std::to_string(minEntries) + ") must be positive");
    }
    if (maxSize < 0) {
        throw std::invalid_argument("mesh cache maxSize (" + std::to_string(maxSize) + ") must be positive");
    }
}

} // namespace core
