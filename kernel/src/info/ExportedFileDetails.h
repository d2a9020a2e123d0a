/*
 * Holds the record of one exported file with its data items and archives it through cereal, where
 * the class version decides whether fileType is part of the data.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "info/ExportedDataItem.h"

// One file written by an exporter.
struct ExportedFileDetails {
    std::string filename;
    std::string path;
    std::string exportPrefix;
    int meshId = 0;
    int timeStepCounter = 0;
    double timeStep = 0.0;
    std::vector<ExportedDataItem> dataItems;
    std::string fileType; // "VTK" or "cereal_bin"

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version)
    {
        ar(CEREAL_NVP(filename), CEREAL_NVP(path), CEREAL_NVP(exportPrefix), CEREAL_NVP(meshId),
           CEREAL_NVP(timeStepCounter), CEREAL_NVP(timeStep), CEREAL_NVP(dataItems));
        // Version 0 data ends before fileType, so reading it must not ask for that field; the
        // member then keeps the value it had.
        if (version >= 1)
            ar(CEREAL_NVP(fileType));
    }
};

CEREAL_CLASS_VERSION(ExportedFileDetails, 1)
