/*
 * Fills a record with fixed values through the add methods. The archive tests repeat these values
 * byte by byte and in their fixtures, so a change here must be made there too.
 */
#pragma once

#include <limits>

#include "info/SimulationInfo.h"

// A record that uses every list and record type once or more, with the awkward values
// (escapes, non-finite numbers, negative integers, empty and filled nested lists).
inline void fillSample(SimulationInfo& info)
{
    ExportedDataItem a{"potential", "elecPot", 1, 1, 0, 1, "V"};
    ExportedDataItem b{"temp", "thermal", 2, 2, 0, 2, "K"};
    info.addExportedFileDetails({"export_0.vtu", "out/step_1", "vtk", 1, 0, 0.5, {a, b}, "VTK"});

    // Two additions under one name give a single record, expected in the archive as 1.5, −0.5, 1.5
    // and the count 2.
    info.addImportedJVCurveOOB("mat", 1.5);
    info.addImportedJVCurveOOB("mat", -0.5);

    // The first step has empty lists, so the first change request, and its class version, falls
    // into the second step.
    info.addSweepStepInfo({"out/step_0", {}, {}});
    ChangeRequestInfo cr{2, 0.001, "Geometry.PredefinedGeometryParameter.x2", "x2", {"c1", "c2"}, "Geometry.x2"};
    info.addSweepStepInfo({"out/step_1", {cr}, {{"Geometry.x2", 1.0, 3.0}}});

    GlobalDataEntry plain{"current", 3, 1, 4, 1, 1, 0.0, -1, "A", {1.25, -2.0}, {}};
    GlobalDataEntry split{"power", 3, 1, 5, 2, 1, 2.0, 7, "W", {}, {{"sub1", 0.5}, {"sub2", -2.0}}};
    info.addGlobalDataInfo({"out", {plain, split}});

    info.addSolarCellCharacterizationData(
        {{"s0", "s1"}, {0.5, 1.0, 2.0, 0.75, 0.6, 0.1}, {0.55, 1.1, 2.2, 0.7, 0.61, 0.2}});
    info.addSolarCellCharacterizationData({{}, {}, {}});

    info.addFullModuleHandlingInfo({10.0, 20.0, 0.5, "mm", 1, 5, 2});

    const double inf = std::numeric_limits<double>::infinity();
    info.addConvergenceInfo({"out",
                             0,
                             false,
                             {0.001, inf, -inf, std::numeric_limits<double>::quiet_NaN()},
                             1e-9,
                             {{0.1, 0.01}, {}},
                             1e-10});

    // Holds a leading blank, quote, backslash, newline, tab, control byte and a two-byte UTF-8
    // character.
    info.addExceptionInfo({" q\"b\\n\nt\tc\x01u\xc2\xb5", 23, "", "", 0});
}
