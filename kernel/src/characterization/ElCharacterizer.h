/*
 * Declares the computations of the electric problem, one method per quantity, with
 * computeQuantities as the override that the base class interface offers to callers. The
 * block-wise methods take a solver block together with its mesh identifier, its solver block index
 * and the mesh itself, so each call is told where to work. What has to persist between calls sits
 * in two members: a local assembler and a pointer to the transfer laws.
 */
#pragma once

#include <memory>

#include "characterization/BaseCharacterizer.h"
#include "fem/Vocabulary.h"

namespace fem {

class TransferLawMap;

} // namespace fem

namespace characterization {

class CharacterizationElLocalAssembler;
struct CharacterizationResult;

// The characterizer of the electric-transfer problem: which quantity is computed on which
// electrode block, from which ingredients and with which unit.
class ElCharacterizer : public BaseCharacterizer {
public:
    // The last argument is a raw pointer, so holding it does not keep the map alive; the map must
    // outlive its use here.
    ElCharacterizer(const fem::SolverBlockStructurePtr& solverBlocks, const fem::Discretization& discretization,
                    const input::SimulationParameters& parameters,
                    const std::shared_ptr<CharacterizationMap>& characterizationMap,
                    fem::TransferLawMap* transferLawMap);
    ~ElCharacterizer() override;

    void computeQuantities() override;

    void computeSourceCurrent(const fem::BlockData& block, fem::MeshIdentifier meshIdentifier,
                              unsigned solverBlockIndex, const std::shared_ptr<fem::Mesh>& mesh);
    void computeFluxCurrent(const fem::BlockData& block, fem::MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                            const std::shared_ptr<fem::Mesh>& mesh);
    void computeDissipation(const fem::BlockData& block, fem::MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                            const std::shared_ptr<fem::Mesh>& mesh);
    void computeSourcePower(const fem::BlockData& block, fem::MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                            const std::shared_ptr<fem::Mesh>& mesh);
    void computeLuminance(const fem::BlockData& block, fem::MeshIdentifier meshIdentifier, unsigned solverBlockIndex,
                          const std::shared_ptr<fem::Mesh>& mesh);
    // Takes the equation type and the solution quantity as arguments, so one method can serve
    // several combinations of them on the same block.
    void computeBoundaryConditionFlux(const fem::BlockData& block, fem::MeshIdentifier meshIdentifier,
                                      fem::PdeType pdeType, fem::SolutionQuantity solutionQuantity,
                                      unsigned solverBlockIndex, const std::shared_ptr<fem::Mesh>& mesh);
    // Takes no block, so its input has to come from the object's own or inherited state.
    void computeTotalPower();

private:
    // Being const, it cannot set localAssembler itself; a caller that wants to keep the assembler
    // has to assign the result.
    std::shared_ptr<CharacterizationElLocalAssembler> makeLocalAssembler(unsigned solverBlockIndex,
                                                                         const fem::BlockData& block) const;
    // Hands out a pointer to const: callers can read the electrode's parameters but not alter the
    // shared input.
    std::shared_ptr<const input::ElectrodeParameters> electrodeParameters(fem::MeshIdentifier meshIdentifier) const;
    // The requested result of a quantity, or null.
    std::shared_ptr<CharacterizationResult> find(fem::CharacterizationQuantity quantity) const;

    std::shared_ptr<CharacterizationElLocalAssembler> localAssembler;
    fem::TransferLawMap* transferLawMap;
};

} // namespace characterization
