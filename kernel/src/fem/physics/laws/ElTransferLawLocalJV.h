#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fem/physics/laws/ElTransferLaw.h"
#include "interpolation/SplineInterpolation.h"

namespace fem {

// A measured J-V curve (and optionally L-V), cubic spline inside the table and straight
// continuation outside; every look-up outside the table is counted until the task takes the counts.
class ElTransferLawLocalJV : public ElTransferLaw {
public:
    // std::invalid_argument when the current spline cannot be built or a value is not finite;
    // the unit layer's error for an unknown unit text.
    ElTransferLawLocalJV(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                         const input::TimeIntegrationParameters& timeIntegration);
    ElTransferLawLocalJV(const ElTransferLawLocalJV& other);
    ~ElTransferLawLocalJV() override;

    double getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const override;
    double getCurrentDensityDerivative(double voltage, int meshIdentifier) const override;
    void evaluate(double voltage, double voltageChange, int meshIdentifier, double& currentDensity,
                  double& derivative) const override;
    // One look-up for both sheets; the record counts the four evaluations the two calls make.
    void evaluateForBothSheets(double voltage, double voltageChange, double& top, double& topDerivative,
                               double& bottom, double& bottomDerivative) const override;
    // The luminance spline (never negative) when there is one, else the efficiency rule.
    double getLuminance(double voltage) const override;
    void takeOutOfTableLookUps(std::vector<OutOfTableLookUps>& out) const override;

    // This law with its current curve replaced by the dark record's; the luminance stays.
    std::unique_ptr<ElTransferLawLocalJV>
    createDarkCopy(const input::CouplingParameters::LocalJVFileParameters& dark) const;
    // The copy with the subdomain's dark table.
    std::unique_ptr<ElTransferLaw>
    createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain) const override;

    interpolation::SplineInterpolation currentSpline;
    interpolation::SplineInterpolation luminanceSpline;
    std::string subdomainName;

private:
    // Look-ups outside the table made inside a parallel region, one slot per OpenMP thread:
    // counting them under a lock at every Gauss point serialised the assembly.
    struct alignas(64) OutOfTableSlot {
        long long count = 0;
        std::uint64_t ticket = 0; // order of the slot's first value among the slots
        double first = 0.0;
        double lowest = 0.0;
        double highest = 0.0;
    };

    void buildCurrentSpline(const input::CouplingParameters::LocalJVFileParameters& table);
    // Counts `times` look-ups at voltage when it lies outside the table.
    void reportOutOfRange(double voltage, int times = 1) const;
    // The slots as one entry of `counted`.
    void collectSlots() const;
    // One value as an entry of `counted`, joined to the last one when nothing was counted since.
    void countOne(double voltage, int times) const;

    mutable std::vector<OutOfTableSlot> outOfTable;
    mutable std::atomic<std::uint64_t> nextTicket{1};
    // What was counted outside the slots, in order; guarded where a thread has no slot.
    mutable std::vector<OutOfTableLookUps> counted;
    mutable std::mutex countedMutex;
};

} // namespace fem
