#pragma once

#include <memory>

class SimulationInfo;
class StorageManager;

namespace core {
class Config;
} // namespace core

namespace input {
class SimulationParameters;
} // namespace input

namespace meshing {
struct MeshRefinementDefinition;
}

namespace fem {
class Discretization;
class TransferLawMap;
} // namespace fem

namespace solve {

// What one solve step of a task works with, owned by the task: the step drivers take it whole
// instead of each object one by one. The run record may be absent (nothing is recorded then).
struct StepContext {
    const input::SimulationParameters& parameters;
    const core::Config& config;
    fem::Discretization& discretization;
    fem::TransferLawMap& laws;
    std::shared_ptr<StorageManager> storage;
    SimulationInfo* runRecord;
    meshing::MeshRefinementDefinition& refinement;
};

} // namespace solve
