#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/CouplingParameters.h"
#include "input/TimeIntegrationParameters.h"

namespace fem {

// Look-ups of a tabulated law outside its table: per material the first value, the extremes and
// the count, in the order they would have reached a record one by one (`sequence`, over all laws).
struct OutOfTableLookUps {
    std::string material;
    double first = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
    long long count = 0;
    std::uint64_t sequence = 0;
};

// The current density that the device stack passes from the top sheet (mesh 1) to the bottom
// sheet (mesh 2) as a function of V = phiTop - phiBottom. Built once per subdomain; evaluation is
// const, lock-free and allocation-free, so the assembly threads share one object.
class ElTransferLaw {
public:
    ElTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                  const input::TimeIntegrationParameters& timeIntegration);
    ElTransferLaw(const ElTransferLaw&) = default;
    ElTransferLaw& operator=(const ElTransferLaw&) = default;
    virtual ~ElTransferLaw();

    // s*j(V) with s = +1 seen from mesh 1 and -1 from any other mesh; voltageChange only feeds
    // the capacitive term of the laws that have one.
    virtual double getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const = 0;
    // dj/dV, unsigned and without the capacitive part.
    virtual double getCurrentDensityDerivative(double voltage, int meshIdentifier) const = 0;
    // Both of the above from one evaluation of the law (the assembly needs them at every Gauss
    // point), to the same bits as the two calls.
    virtual void evaluate(double voltage, double voltageChange, int meshIdentifier, double& currentDensity,
                          double& derivative) const;
    // evaluate seen from mesh 1 and from mesh 2 at once (the two sheets' elements over the same
    // place), to the same bits as the two calls.
    virtual void evaluateForBothSheets(double voltage, double voltageChange, double& top, double& topDerivative,
                                       double& bottom, double& bottomDerivative) const;
    // cd/m^2.
    virtual double getLuminance(double voltage) const;
    // Appends what the law counted since it was last asked, and forgets it. Outside parallel
    // regions only.
    virtual void takeOutOfTableLookUps(std::vector<OutOfTableLookUps>& /*out*/) const {}
    // This law without its light-generated part, for the full electrothermal coupling; a measured
    // law takes its dark table from the subdomain. std::runtime_error "Configuration error: No dark
    // transfer law found" for a law without a dark form.
    virtual std::unique_ptr<ElTransferLaw>
    createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain) const;

    bool isDirect = false;
    double dt = 0.0;
    double currentEfficiency = 0.0;
};

// The value, or std::invalid_argument naming the law, the subdomain and the parameter.
double requireFinite(double value, const std::string& law, const std::string& subdomain, const std::string& parameter);

// +1 for mesh 1, -1 for any other mesh.
inline double sheetSign(int meshIdentifier) { return meshIdentifier == 1 ? 1.0 : -1.0; }

// 0 for 0, -1 when the sign bit is set, else +1.
double signOf(double x);

} // namespace fem
