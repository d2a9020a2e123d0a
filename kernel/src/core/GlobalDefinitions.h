#pragma once

#include <string>
#include <vector>

// Name constants shared across the kernel; built before main and never changed.
extern const std::string logFileName;
extern const std::string simulationInfoJsonFileName;
extern const std::string simulationInfoBinFileName;
extern const std::string sweepDirMappingFileName;
extern const std::string geometryDxfFileName;
extern const std::string solutionExporterName;
extern const std::string characterizationExporterName;
extern const std::string textFileExtension;
extern const std::string globalDataName;
extern const std::string topElectrodeMeshName;
extern const std::string bottomElectrodeMeshName;

// Tokens between separator characters; empty tokens are dropped.
std::vector<std::string> splitString(const std::string& text, const char* separators);
