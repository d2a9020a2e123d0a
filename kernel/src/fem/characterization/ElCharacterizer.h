/*
 * Splits the electric characterisation into one computation per kind of quantity, each run for a
 * given solver block and mesh, with computeQuantities() as the entry that overrides the base
 * class. A quantity that was not requested has no result object and find() then yields null, so a
 * computation must test for that before it writes. The total power differs in shape: it takes no
 * block and no mesh.
 */
#pragma once

#include <memory>

#include "fem/characterization/BaseCharacterizer.h"

namespace fem {

// Used here only behind pointers, so incomplete types are enough and this header does not pull
// theirs in.
class CharacterizationElLocalAssembler;
struct CharacterizationResult;
class TransferLawMap;

// The characterizer of the electric-transfer problem: which quantity is computed on which
// electrode block, from which ingredients and with which unit.
class ElCharacterizer : public BaseCharacterizer {
public:
    ElCharacterizer(const SolverBlockStructurePtr& solverBlocks, const Discretization& discretization,
                    const input::SimulationParameters& parameters,
                    const std::shared_ptr<CharacterizationMap>& characterizationMap, TransferLawMap* transferLawMap,
                    SimulationInfo* simulationInfo);
    ~ElCharacterizer() override;

    void computeQuantities() override;

    void computeSourceCurrent(const BlockData& block, MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                              const std::shared_ptr<Mesh>& mesh);
    void computeFluxCurrent(const BlockData& block, MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                            const std::shared_ptr<Mesh>& mesh);
    void computeDissipation(const BlockData& block, MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                            const std::shared_ptr<Mesh>& mesh);
    void computeSourcePower(const BlockData& block, MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                            const std::shared_ptr<Mesh>& mesh);
    void computeLuminance(const BlockData& block, MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                          const std::shared_ptr<Mesh>& mesh);
    // The caller picks the PDE type and the solution quantity here; the sibling methods take
    // neither.
    void computeBoundaryConditionFlux(const BlockData& block, MeshIdentifier meshIdentifier, PdeType pdeType,
                                      SolutionQuantity solutionQuantity, unsigned solverBlockIndex,
                                      const std::shared_ptr<Mesh>& mesh);
    void computeTotalPower();

private:
    // Being const, it cannot store into localAssembler itself: the caller has to keep the returned
    // assembler.
    std::shared_ptr<CharacterizationElLocalAssembler> makeLocalAssembler(unsigned solverBlockIndex,
                                                                         const BlockData& block) const;
    std::shared_ptr<const input::ElectrodeParameters> electrodeParameters(MeshIdentifier meshIdentifier) const;
    // The requested result of a quantity, or null.
    std::shared_ptr<CharacterizationResult> find(CharacterizationQuantity quantity) const;

    std::shared_ptr<CharacterizationElLocalAssembler> localAssembler;
    TransferLawMap* transferLawMap;
};

} // namespace fem
