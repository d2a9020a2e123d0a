#pragma once

#include <map>
#include <memory>
#include <string>

#include "fem/physics/laws/ElTransferLaw.h"
#include "fem/physics/laws/ThermTransferLaw.h"
#include "input/SimulationParameters.h"

namespace fem {

// The electric and thermal transfer laws of every subdomain of one simulation task, by name.
// Built complete in the constructor and only read afterwards, so lookups from many threads are safe.
class TransferLawMap {
public:
    TransferLawMap(const input::SimulationParameters& parameters);
    TransferLawMap(const TransferLawMap&) = delete;
    TransferLawMap& operator=(const TransferLawMap&) = delete;
    virtual ~TransferLawMap();

    // Never null; std::invalid_argument for a name without laws.
    ElTransferLaw* getElTransferLaw(const std::string& name) const;
    // What the laws counted since they were last asked, in the order it was counted; the laws
    // forget it. Outside parallel regions only.
    std::vector<OutOfTableLookUps> takeOutOfTableLookUps() const;
    ThermTransferLaw* getThermTransferLaw(const std::string& name) const;

    // Declared in this order so that the thermal laws are released first.
    std::map<std::string, std::shared_ptr<ElTransferLaw>> elTransferLaws;
    std::map<std::string, std::shared_ptr<ThermTransferLaw>> thermTransferLaws;
};

// The electric law of the subdomain's electricCouplingLaw; std::runtime_error
// "Electric source term not supported" for a law without an implementation.
std::unique_ptr<ElTransferLaw>
createElTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                    const input::TimeIntegrationParameters& timeIntegration);

// The thermal law of the subdomain (the J-V-T table law whenever the electric law is
// local-temp-jv-file); std::runtime_error "Thermal source term not supported" for an unknown law.
std::unique_ptr<ThermTransferLaw>
createThermTransferLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                       const input::TimeIntegrationParameters& timeIntegration, bool bothElectrodes,
                       const std::shared_ptr<ElTransferLaw>& elTransferLaw);

} // namespace fem
