#pragma once

#include <memory>
#include <vector>

#include "cmd/AbstractTaskFactory.h"
#include "cmd/SimulationTask.h"

namespace fem {
class Discretization;
class TransferLawMap;
} // namespace fem

namespace meshing {
struct MeshRefinementDefinition;
}

namespace cmd {

// The finite-element simulation of one parameter set: the change requests applied to the
// task's own parameters, then mesh, solve and, between refinement steps, error estimation;
// the stored results of the last step are exported once at the end.
class FemTask : public SimulationTask {
public:
    FemTask(const core::Config& config, const input::SimulationParameters& parameters,
            const std::vector<ChangeRequest>& changeRequests, SweepDirMapping* dirMapping,
            SimulationInfo* simulationInfo);
    ~FemTask() override;

    void run() override;
    // Drops the discretisation and the laws; the stored results stay with the task.
    void release() override;
    virtual void applyChangeRequests(const std::vector<ChangeRequest>& requests);
    virtual void exportResults();

    const std::shared_ptr<fem::Discretization>& getDiscretization() const { return discretization; }
    const fem::TransferLawMap* getTransferLawMap() const { return transferLawMap.get(); }

protected:
    // The solve of one refinement step and the error estimate that feeds the next mesh.
    virtual void solveStep(meshing::MeshRefinementDefinition& refinement);
    virtual void estimateError(meshing::MeshRefinementDefinition& refinement);

    std::shared_ptr<fem::Discretization> discretization;
    std::unique_ptr<fem::TransferLawMap> transferLawMap;

private:
    void runSteps();
    // Records what the laws counted, then drops them.
    void dropLaws();
};

// The laws' look-ups outside their tables since they were last asked, into the run record (the
// laws forget them; nothing is recorded without a record). After every step, failed ones too,
// and before the laws go.
void recordOutOfTableLookUps(const fem::TransferLawMap& laws, SimulationInfo* runRecord);

class FemTaskFactory : public AbstractTaskFactory {
public:
    std::shared_ptr<SimulationTask> createTask(const core::Config& config,
                                               const input::SimulationParameters& parameters,
                                               const std::vector<ChangeRequest>& changeRequests,
                                               SweepDirMapping* dirMapping, SimulationInfo* simulationInfo) override;
};

} // namespace cmd
