#pragma once

#include <string>
#include <vector>

#include "info/ExportedFileDetails.h"
#include "storage/Container.h"

namespace output {

// Names the data arrays of one file section (point data or cell data) from their containers;
// a repeated name and iteration gets a " (dup n)" suffix.
class DataArrayNamer {
public:
    explicit DataArrayNamer(const std::string& exporterClass);

    // The array name; appends the matching data item to the record when one is given.
    std::string nameFor(const storage::Container& container, ExportedFileDetails* record);

private:
    std::string exporterClass;
    std::vector<std::string> usedNames;
    unsigned duplicateCounter = 1;
};

} // namespace output
