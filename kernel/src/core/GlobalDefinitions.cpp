/*
 * Defines the file, exporter and mesh names that the kernel shares, and a small tokenizer for
 * text.
 */
#include "core/GlobalDefinitions.h"

#include <boost/tokenizer.hpp>

// Static initialisers in other source files may run before these strings are built, so they must
// not read them.
const std::string logFileName = "vanto.log";
const std::string simulationInfoJsonFileName = "simulationInfo.json";
const std::string simulationInfoBinFileName = "simulationInfo.bin";
const std::string sweepDirMappingFileName = "sweepdirmapping.txt";
const std::string geometryDxfFileName = "geometry.dxf";
const std::string solutionExporterName = "solution";
const std::string characterizationExporterName = "characterization";
const std::string textFileExtension = ".txt";
const std::string globalDataName = "globaldata";
const std::string topElectrodeMeshName = "TopElectrode";
const std::string bottomElectrodeMeshName = "BottomElectrode";

std::vector<std::string> splitString(const std::string& text, const char* separators)
{
    // With separators ",;" the text "a,,b;" gives "a" and "b".
    boost::char_separator<char> separator(separators, "", boost::drop_empty_tokens);
    boost::tokenizer<boost::char_separator<char>> tokens(text, separator);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}
