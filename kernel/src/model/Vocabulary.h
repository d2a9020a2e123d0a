#pragma once

// The model's own vocabulary: which equation, which unknown, which kind of boundary,
// which characterisation quantity. Shared by the input readers and the solver.

namespace model {

enum class PdeType : int { None = 0, ElectricTransfer = 1, ThermalTransfer = 2 };

enum class SolutionQuantity : int { None = 0, Potential = 1, Temperature = 2 };

enum class BoundaryGeomType : int { None = 0, Vertex = 1, Line = 2, Surface = 3 };

enum class CharacterizationQuantity : int {
    None = 0,
    FluxCurrentTopElectrode = 1,
    FluxCurrentBottomElectrode = 2,
    SourceCurrentTopElectrode = 3,
    SourceCurrentBottomElectrode = 4,
    DissipationTopElectrode = 5,
    DissipationBottomElectrode = 6,
    DissipationSemiconductor = 7,
    ElectrodeArea = 8,
    PowerPerArea = 9,
    SourcePower = 10,
    TotalPower = 11,
    BcElectricCurrentTopElectrode = 12,
    BcElectricCurrentBottomElectrode = 13,
    BcThermalFluxTopElectrode = 14,
    BcThermalFluxBottomElectrode = 15,
    Luminance = 16
};

} // namespace model
