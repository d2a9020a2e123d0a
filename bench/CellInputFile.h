#pragma once

// The input file of the square diode cell that the cell and ordering benchmarks hand the kernel,
// and the load average they print beside their timings.
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

namespace bench {

inline std::string loadAverage()
{
    std::ifstream f("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    f >> a >> b >> c;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
    return text;
}

// One electrode sheet of the sideMm x sideMm square, Netgen-meshed at hmax (mm), grounded on contact.
inline std::string electrode(double hmax, double sideMm, const char* contact, double rSquare)
{
    char text[2048];
    std::snprintf(text, sizeof text, R"({
        "thickness": {"value": 100, "unit": "nm"},
        "electricTransfer": {
            "rSquare": {"value": %g, "unit": "ohm"},
            "convergenceParameters": {"type": "relative-residual", "norm": "L2", "tolerance": 1e-12, "maxIterations": 50}
        },
        "mesh": {
            "geometry": {
                "type": "predefinedgeom", "predefinedGeometryName": "basicrect",
                "predefinedGeometryParameters": ["x1=%g", "x2=%g"], "meshLengthUnit": "mm",
                "meshTool": "netgen", "hmin": %.6g, "hmax": %.6g, "maxnodes": 100000000
            },
            "zPosition": 0.0,
            "boundaryDefinitionsList": {"electricTransfer": [{"potential": {"boundaries": [
                {"id": "%s", "geomtype": "line", "dirichlet": {"potential": {"value": 0, "unit": "V"}}}
            ]}}]}
        }
    })",
                  rSquare, sideMm, sideMm, hmax / 10.0, hmax, contact);
    return text;
}

// The one-diode law of the whole area, as the subdomain's coupling parameters.
inline const char* diodeLaw()
{
    return R"(
        "subdomainName": "electrode", "electricCouplingLaw": "diode-model",
        "diodeModelParameters": {
            "idealityFactor": 1.8,
            "darkSaturationCurrent": {"value": 1e-6, "unit": "A/m^2"},
            "shortCircuitCurrent": {"value": 150, "unit": "A/m^2"},
            "parallelConductivity": {"value": 2, "unit": "S/m^2"},
            "temperature": {"value": 300, "unit": "K"}
        })";
}

// Top 15 Ohm/sq grounded on edge4, bottom 0.1 Ohm/sq on edge2, full Newton, one steady step;
// law is the subdomain's coupling parameters, more the top-level entries that follow (each led by ",\n").
inline void writeCellInput(std::ostream& out, double hmax, double sideMm, const std::string& law,
                           const std::string& more)
{
    out << "{\n\"topElectrode\": " << electrode(hmax, sideMm, "edge4", 15.0)
        << ",\n\"bottomElectrode\": " << electrode(hmax, sideMm, "edge2", 0.1) << R"(,
"couplingElectric": {
    "method": "full-newton",
    "convergenceParameters": {"type": "relative-residual", "norm": "L2", "tolerance": 1e-12, "maxIterations": 50},
    "subdomainCouplingParameters": [{)"
        << law << R"(
    }]
},
"timeIntegration": {"mode": "steadyState", "maxTimeSteps": 1, "oneStepTheta": {"theta": 1.0, "dt": {"value": 1, "unit": "s"}}})"
        << more << "\n}\n";
}

} // namespace bench
