/*
 * Builds array names from a container's name and iteration, remembers those handed out, and
 * mirrors each one into the record if there is one. The order of calls matters, since the first
 * container keeps the plain name.
 */
#include "output/DataArrayNamer.h"

#include <algorithm>

#include "core/logging/LogService.h"

namespace output {

DataArrayNamer::DataArrayNamer(const std::string& exporterClass) : exporterClass(exporterClass) {}

std::string DataArrayNamer::nameFor(const storage::Container& container, ExportedFileDetails* record)
{
    std::string text = container.name + " Iteration " + std::to_string(container.iteration);
    if (std::find(usedNames.begin(), usedNames.end(), text) != usedNames.end()) {
        logging::LogService::log("found duplicate DofResult name and iteration in " + exporterClass + " (" + text +
                                 ") fix this!");
        // One counter serves all names: if "u Iteration 0" and then "p Iteration 0" repeat, they
        // become "u Iteration 0 (dup 1)" and "p Iteration 0 (dup 2)".
        text += " (dup " + std::to_string(duplicateCounter) + ")";
        ++duplicateCounter;
    }
    usedNames.push_back(text);
    if (record) {
        ExportedDataItem item;
        // Stores the name with any suffix, so the item matches its array in the file.
        item.entryName = text;
        item.name = container.name;
        item.quantityType = container.quantityIdentifier.quantityType;
        item.solutionQuantity = container.quantityIdentifier.solutionQuantity;
        item.characterizationQuantity = container.quantityIdentifier.characterizationQuantity;
        item.pdeType = container.pdeType;
        item.unitStr = container.unitStr;
        record->dataItems.push_back(item);
    }
    return text;
}

} // namespace output
