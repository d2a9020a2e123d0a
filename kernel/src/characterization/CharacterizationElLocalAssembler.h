#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <Eigen/Core>

#include "fem/BlockData.h"
#include "fem/EleType.h"
#include "fem/ShapeTable.h"
#include "input/CouplingParameters.h"
#include "input/ElectrodeParameters.h"
#include "input/TimeIntegrationParameters.h"
#include "units/BaseUnit.h"

namespace fem {

class Condition;
class ConditionMap;
class DirichletCondition;
class Dof;
class Element;
class ElementCondition;
class ElTransferLaw;
class MaterialCondition;
class Mesh;
class NeumannCondition;
class RobinCondition;
class SolutionMap;
class ThermTransferLaw;
class TransferLawMap;

} // namespace fem

namespace characterization {

// Element values, totals and boundary fluxes of one block (mesh, PDE, quantity) of a solved step,
// read from the current solution. Local values are checked against the element list: a result
// vector too short for it is refused, not overrun.
class CharacterizationElLocalAssembler {
public:
    using LocalValues = std::shared_ptr<Eigen::VectorXd>;
    using ElementList = std::vector<std::unique_ptr<fem::Element>>;
    using ValuesPerSubdomain = std::unordered_map<std::string, double>;

    CharacterizationElLocalAssembler(unsigned solverBlockIndex, const fem::BlockData& blockData,
                                     const std::shared_ptr<fem::SolutionMap>& solutionMap,
                                     const std::shared_ptr<const input::CouplingParameters>& couplingParameters,
                                     const std::shared_ptr<const input::TimeIntegrationParameters>& timeIntegration,
                                     fem::TransferLawMap* transferLawMap);
    virtual ~CharacterizationElLocalAssembler();

    // Element means (A/m^2, W/m^2, cd/m^2) from the degree-4 rule; the stack is always evaluated
    // as seen from the top sheet, with V = top - bottom, so both sheets report the same sign.
    void computeSourceCurrentValues(const LocalValues& localValues, const fem::ConditionMap& conditionMap,
                                    const ElementList& elements);
    void computeSourcePowerValues(const LocalValues& localValues, const fem::ConditionMap& conditionMap,
                                  const ElementList& elements);
    void computeLuminanceValues(const LocalValues& localValues, const fem::ConditionMap& conditionMap,
                                const ElementList& elements);
    // u^T K u / (R A), the element mean of |grad u|^2 / R (W/m^2).
    void computeDissipationValues(const std::shared_ptr<const input::ElectrodeParameters>& electrodeParameters,
                                  const fem::ConditionMap& conditionMap, const LocalValues& localValues,
                                  const ElementList& elements);
    // -grad u / R at the element centre (A/m), x and y of element i at 2i and 2i + 1.
    void computeFluxCurrentValues(const std::shared_ptr<const input::ElectrodeParameters>& electrodeParameters,
                                  const fem::ConditionMap& conditionMap, const LocalValues& localValues,
                                  const ElementList& elements);

    // Compensated sum of measure * local value in element order.
    double integrateTotal(const LocalValues& localValues, const ElementList& elements) const;
    // Plain sums of measure * local value by subdomain; the map is cleared first.
    void integratePerSubdomain(const LocalValues& localValues, const fem::ConditionMap& conditionMap,
                               const ElementList& elements, ValuesPerSubdomain& valuesPerSubdomain) const;

    // Current (A) or heat flow (W) into the sheet through every Dirichlet, Neumann and Robin
    // condition of the block, by condition identifier; a later identifier replaces an earlier one.
    // A Dirichlet contact books the residual of its nodes' equations, the current the discrete
    // solution draws there, so that all contacts and the stack balance on any mesh. Returns the
    // sheet's net boundary flux: the sum of those values, less the unloaded lines inside the sheet.
    double integrateBoundaryFlux(fem::MeshIdentifier meshIdentifier, const std::shared_ptr<fem::Mesh>& mesh,
                                 const std::shared_ptr<const input::ElectrodeParameters>& electrodeParameters,
                                 const std::shared_ptr<fem::ConditionMap>& conditionMap,
                                 ValuesPerSubdomain& valuesPerSubdomain, std::shared_ptr<units::BaseUnit>& unit);

    // Top potential, bottom potential, top temperature, bottom temperature of local unknown k.
    std::array<double, 4> getNodalUnknowns(unsigned k);

private:
    struct Subdomain {
        std::string name;
        const fem::ElTransferLaw* electric = nullptr;
        const fem::ThermTransferLaw* thermal = nullptr;
    };
    enum class GaussQuantity { SourceCurrent, SourcePower, Luminance };

    const fem::Dof& currentSolution() const;
    // Value of local unknown k in the block's own quantity.
    double ownValue(unsigned k) const;
    void computeGaussPointValues(GaussQuantity quantity, const LocalValues& localValues,
                                 const fem::ConditionMap& conditionMap, const ElementList& elements);
    const Subdomain& subdomainOf(const fem::Element& element, const fem::ConditionMap& conditionMap);
    double sheetResistance(const fem::Element& element, const fem::ConditionMap& conditionMap,
                           double electrodeValue) const;
    // value += u^T K u / resistance over the element's own unknowns, K its stiffness matrix (the
    // stored one where the assembly keeps it).
    void addElementEnergy(const fem::Element& element, double resistance, double& value);
    void requireLength(const LocalValues& localValues, std::size_t length) const;
    void prepareOwn() const;
    void prepareUnknowns();

    // Per condition (same order), the residual summed over the nodes whose value it sets.
    std::vector<double> computeDirichletReactions(const std::vector<const fem::DirichletCondition*>& conditions,
                                                  fem::Mesh& mesh,
                                                  const input::ElectrodeParameters& electrodeParameters,
                                                  const std::shared_ptr<fem::ConditionMap>& conditionMap) const;
    double computeLineFlux(const fem::ElementCondition& condition, const fem::Mesh& mesh,
                           const input::ElectrodeParameters& electrodeParameters,
                           const fem::ConditionMap& conditionMap) const;
    double computePrescribedFlux(const fem::NeumannCondition* neumann, const fem::RobinCondition* robin) const;
    bool isInternalLine(const fem::ElementCondition& condition, const fem::Mesh& mesh) const;
    double computeSegmentFlux(const fem::Element& boundaryElement, const fem::Element& element, double resistance,
                              const Eigen::Vector2d& normal) const;
    double recordResistance(const fem::Element& element, const fem::ConditionMap& conditionMap, double start) const;

    unsigned solverBlockIndex;
    fem::BlockData blockData;
    std::shared_ptr<fem::SolutionMap> solutionMap;
    std::shared_ptr<const input::CouplingParameters> couplingParameters;
    std::shared_ptr<const input::TimeIntegrationParameters> timeIntegrationParameters;
    std::int32_t couplingMethod;
    fem::TransferLawMap* transferLawMap;
    bool bothElectrodes;
    bool thermal;

    // Global start of each of the four fields minus the block's own local offset, and the same
    // for the block's own quantity; filled on first use.
    mutable bool ownReady = false;
    mutable std::int64_t ownBase = 0;
    bool unknownsReady = false;
    std::array<std::int64_t, 4> fieldBase{};
    std::unordered_map<const fem::MaterialCondition*, Subdomain> subdomains;
    // Rebound element after element: the element integrals allocate nothing.
    fem::ElementGeometry geometry;
};

} // namespace characterization
