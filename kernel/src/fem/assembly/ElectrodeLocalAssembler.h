#pragma once

#include <memory>
#include <string>

#include "fem/Vocabulary.h"
#include "fem/assembly/LocalAssembler.h"
#include "fem/physics/laws/ThermTransferLaw.h"

namespace input {
class CouplingParameters;
class ElectrodeParameters;
class SimulationParameters;
} // namespace input

namespace fem {

class Dof;
class ElTransferLaw;
class TransferLawMap;

// Capacitance per area of the device stack in the potential equation: eps0 * 3 / 100 nm.
double stackCapacitancePerArea();

// The element system of one electrode sheet for its potential (charge balance) or its temperature
// (heat balance): sheet conduction, the transfer law of the element's subdomain, the theta-scheme
// time terms with the stack capacitance, and the Joule heating of the sheet current.
// The right-hand side is the negative residual, the matrices its derivatives.
class ElectrodeLocalAssembler : public CrdLocalAssembler {
public:
    ElectrodeLocalAssembler(int blockIndex, const BlockData& block, Element* element,
                            std::shared_ptr<SolutionMap> solutionMap, std::shared_ptr<ConditionMap> conditionMap,
                            const input::ElectrodeParameters& electrode, const input::CouplingParameters& coupling,
                            const input::TimeIntegrationParameters& timeIntegration, const core::Config* config,
                            const TransferLawMap* transferLawMap);

    void bind(Element* element) override;
    bool splitsTerms() const override { return true; }
    void assembleLocalSystem(PdeType pde, SolutionQuantity quantity) override;
    // Must follow assembleLocalSystem on the same element: it reuses its Gauss values.
    void assembleCouplingMatrix(LocalMatrix& coupling, PdeType pde, SolutionQuantity quantity, MeshIdentifier otherMesh,
                                SolutionQuantity otherQuantity) override;
    void composeSystem() override;

    void computeVoltageDifferences();
    void computeGaussPointValues(PdeType pde, SolutionQuantity quantity);
    // The law's source and its derivatives at every Gauss point of the iterate, from one
    // evaluation each; the matrices, the load and the coupling blocks all read them.
    void computeLawAtGaussPoints(SolutionQuantity quantity);
    void computeLawDerivativeMatrix(SolutionQuantity quantity);
    void computeLawLoad(SolutionQuantity quantity);
    void computeJouleHeating(PdeType pde, SolutionQuantity quantity);
    void computeCouplingDerivative(LocalMatrix& coupling, SolutionQuantity quantity, MeshIdentifier otherMesh,
                                   SolutionQuantity otherQuantity);

    double getSign() const { return sign; }
    // The transfer law of the bound element's subdomain.
    const ThermTransferLaw* transferLaw() const { return thermTransferLaw; }

protected:
    bool needsGradients() const override;

private:
    // The sheet conduction (and stack capacitance) of one time level, alone: no iterate needed.
    void composeFixed();
    // The transfer law's terms (and the Joule heating) alone.
    void composeState();
    bool isPotential() const;

    // Global position of node 0 of a field, or -1 when the flag says the field is absent.
    long otherStart(MeshIdentifier mesh, PdeType pde, SolutionQuantity quantity) const;
    // Nodal values of the element in one field, from a solution vector.
    void gatherNodal(const double* values, long start, LocalVector& out) const;
    void gatherOwn(const double* values, LocalVector& out) const;
    void interpolate(const double* values, GaussVector& top, GaussVector& bottom, GaussVector& tTop,
                     GaussVector& tBottom) const;
    // d(source of quantity)/d(unknown otherQuantity of sheet otherMesh) at Gauss point g, with both
    // temperature partials where the bottom temperature is the top one.
    double lawDerivative(int g, SolutionQuantity quantity, MeshIdentifier otherMesh,
                         SolutionQuantity otherQuantity) const;
    void bindMaterial();
    void bindNodeOffsets();

    int blockIndex;
    const BlockData* block;
    MeshIdentifier meshIdentifier;
    double sign;
    const std::string* subdomainName;
    bool thermalCoupling;
    bool hasTimeTerms;
    bool bothElectrodes;
    bool bottomTemperatureIsTop;
    TimeWeights weights;
    LocalMatrix lawDerivativeMatrix;
    LocalVector lawLoad;
    LocalVector lawLoadPrevious;
    LocalVector voltageDifferencePrevious;
    LocalVector voltageDifferenceCurrent;
    GaussVector gaussPotentialTop, gaussPotentialBottom, gaussTemperatureTop, gaussTemperatureBottom;
    std::array<ThermTransferLaw::SourcePoint, maxGaussPoints> lawAtGauss{};
    SolutionQuantity lawQuantity = SolutionQuantity::Potential;
    // The Gauss factors of lawDerivativeMatrix, for the coupling blocks that mirror it.
    GaussVector lawDerivativeFactor;
    bool lawDerivativeFactorValid = false;
    LocalMatrix jouleDerivativeMatrix;
    LocalVector ownCurrent;
    LocalVector ownPrevious;

    const input::ElectrodeParameters* electrode;
    const input::CouplingParameters* coupling;
    const input::TimeIntegrationParameters* timeIntegration;
    int couplingMethod;
    double baseSheetResistance;
    double sheetResistance;
    double electricSheetResistance; // of the Joule heating
    const TransferLawMap* transferLawMap;
    const ElTransferLaw* elTransferLaw = nullptr;
    const ThermTransferLaw* thermTransferLaw = nullptr;

    const Dof* current;
    const Dof* previous;
    long ownStart, ownPreviousStart;
    unsigned ownLocalOffset;
    // Per local node, its position in every field relative to node 0 of the field: the
    // gathers run several times per element and would otherwise look the node's unknowns up each time.
    std::array<long, maxElementNodes> nodeOffsets{};
    long oppositeStart = -1, oppositePreviousStart = -1;
    long topPotentialStart = -1, bottomPotentialStart = -1, topTemperatureStart = -1, bottomTemperatureStart = -1;
    long ownPotentialStart = -1;
};

// Makes the local assemblers of one assembly pass.
class LocalAssemblerFactory {
public:
    virtual ~LocalAssemblerFactory() = default;
    virtual std::unique_ptr<LocalAssembler>
    create(int blockIndex, const BlockData& block, Element* element, std::shared_ptr<SolutionMap> solutionMap,
           std::shared_ptr<ConditionMap> conditionMap, const input::SimulationParameters& parameters,
           const core::Config* config, const TransferLawMap* transferLawMap) = 0;
};

class ElLocalAssemblerFactory : public LocalAssemblerFactory {
public:
    // std::invalid_argument (logged) for a mesh other than the two electrodes.
    std::unique_ptr<LocalAssembler> create(int blockIndex, const BlockData& block, Element* element,
                                           std::shared_ptr<SolutionMap> solutionMap,
                                           std::shared_ptr<ConditionMap> conditionMap,
                                           const input::SimulationParameters& parameters, const core::Config* config,
                                           const TransferLawMap* transferLawMap) override;
};

} // namespace fem
