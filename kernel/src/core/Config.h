/*
 * Declares the settings object of a kernel run, its enums and the keyword tables that turn text
 * into them. The fields are public and can be assigned directly, so the setters guard only the
 * keyword text, and consistency between fields is checked when validate is called. Copies are
 * independent, as each field is held by value.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "core/FileSystemHelpers.h"

namespace core {

enum class InputFormat : std::int32_t { json = 0, xml = 1 };
enum class StorageType : std::int32_t { memory = 0, database = 1, file = 2 };
// This enum has no keyword table or setter here, so code assigns meshTool directly.
enum class MeshTool : std::int32_t { gmsh = 0, salome = 1, geometry = 2 };
enum class SweeperType : std::int32_t { simple = 0, thread = 1, mpi = 2 };
enum class ExporterType : std::int32_t { vtk = 0, cereal = 1 };
enum class DofInitializationType : std::int32_t { zero = 0, random_1 = 1, random_bcrange = 2, bcrange = 3 };

// Keyword tables of the configuration, built before main and read-only afterwards.
extern const std::map<std::string, InputFormat> inputFormatKeywords;
extern const std::map<std::string, StorageType> storageTypeKeywords;
extern const std::map<std::string, SweeperType> sweeperTypeKeywords;
extern const std::map<std::string, ExporterType> exporterTypeKeywords;
extern const std::map<std::string, DofInitializationType> dofInitializationTypeKeywords;

// Keyword lookups; an unknown text raises std::invalid_argument naming the label and every keyword.
void lookupConfigKeyword(const std::string& label, const std::string& text, InputFormat& value);
void lookupConfigKeyword(const std::string& label, const std::string& text, StorageType& value);
void lookupConfigKeyword(const std::string& label, const std::string& text, SweeperType& value);
void lookupConfigKeyword(const std::string& label, const std::string& text, ExporterType& value);

// The run-time choices of one kernel run that do not describe the device.
class Config {
public:
    // The fields have no initialisers of their own; a new number, flag or enum field must be added
    // to this constructor's list or it starts indeterminate.
    Config();
    // Declaring the copy operations suppresses the implicit moves, so moving a Config copies it.
    Config(const Config&) = default;
    Config& operator=(const Config&) = default;
    virtual ~Config();

    void setInputFormat(const std::string& keyword);
    void setStorageType(const std::string& keyword);
    void setSweeperType(const std::string& keyword);
    void addExporter(const std::string& keyword);

    // Throws std::invalid_argument at the first failed check; changes nothing.
    void validate() const;

    InputFormat inputFormat;
    StorageType storageType;
    MeshTool meshTool;
    SweeperType sweeperType;
    // Starts empty and keeps the order in which addExporter was called.
    std::vector<ExporterType> exporter;
    // A bare file name, which validate joins to executablePath when the tool is gmsh.
    std::string executableName;
    boost::filesystem::path executablePath;
    boost::filesystem::path outputDirectory;
    boost::filesystem::path inputFile;
    std::int64_t maxSize;
    // Must be at least 0 and below maxEntries to pass validate.
    std::int32_t minEntries;
    std::int32_t maxEntries;
    boost::filesystem::path meshCachePath;
    bool precalculateStiffnessMatrices;
    DofInitializationType dofInitialization;
    bool enableSweepStepCache;
};

// Fails like the lookups above, but has its own name, so generic code calling lookupConfigKeyword
// does not reach it.
void readDofInitializationType(const std::string& label, const std::string& text, DofInitializationType& value);

} // namespace core
