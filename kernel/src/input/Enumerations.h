/*
 * Names the choices of the simulation input and gives each a fixed number, so reordering the lines
 * changes no value. Two compile-time helpers sort the coupling methods into groups, one by number
 * range and one by exclusion; a new method has to be weighed against both.
 */
#pragma once

// Choices of the simulation input. Every enumeration is a signed 32-bit value;
// where the keywords start at 1, 0 marks a choice that was never made.

namespace input {

enum class NonlinearSolverType : int { Newton = 0, PowellDogLeg = 1, LevenbergMarquardt = 2 };

// The thermal methods occupy the unbroken range 3 to 7, on which isElectrothermal() relies.
enum class CouplingMethod : int {
    None = 0,
    Piccard = 1,
    FullNewton = 2,
    SingleThermal = 3,
    PiccardThermal = 4,
    FullPiccardThermal = 5,
    FullNewtonThermal = 6,
    FullNewtonThermalL = 7
};

// The methods that solve a temperature beside the potentials.
constexpr bool isElectrothermal(CouplingMethod method)
{
    // FullNewton (2) lies below the range and gives false, PiccardThermal (4) gives true. A
    // thermal method numbered 8 would need a new upper bound.
    return method >= CouplingMethod::SingleThermal && method <= CouplingMethod::FullNewtonThermalL;
}

// The methods that solve both electrode sheets (all but the single-electrode ones).
constexpr bool solvesBothElectrodes(CouplingMethod method)
{
    // A method added later counts as solving both sheets unless it is excluded here.
    return method != CouplingMethod::None && method != CouplingMethod::SingleThermal;
}

// CouplingParameters::validate() refuses the laws numbered 4 to 7 as not built.
enum class ElectricCouplingLaw : int {
    None = 0,
    Ohm = 1,
    MottGurney = 2,
    DiodeModel = 3,
    MottGurneyArrhenius = 4,
    AltazinOled = 5,
    AltazinOpv = 6,
    LanzSipv = 7,
    LocalJvFile = 8,
    LocalTempJvFile = 9,
    MathExpression = 10
};

enum class ThermalCouplingLaw : int {
    None = 0,
    JouleHeatingOnlyOled = 1,
    JouleHeatingOnlyOpv = 2,
    FullElectrothermalCouplingOled = 3,
    FullElectrothermalCouplingOpv = 4
};

// Zero is a real choice here, so a zeroed value reads as L1 and not as unset.
enum class NormType : int { L1 = 0, L2 = 1, LMax = 2, RMS = 3 };

enum class ConvergenceType : int {
    AbsoluteResidual = 0,
    RelativeResidual = 1,
    AbsoluteSolutionUpdate = 2,
    RelativeSolutionUpdate = 3
};

enum class Component : int { None = 0, TopElectrode = 1, BottomElectrode = 2, SemiconductorStack = 3 };

enum class CharacterizationType : int {
    FluxCurrent = 0,
    SourceCurrent = 1,
    Dissipation = 2,
    ElectrodeArea = 3,
    SourcePower = 4,
    TotalPower = 5,
    BcElectricCurrent = 6,
    BcThermalFlux = 7,
    Luminance = 8
};

enum class ImportedJVTFileType : int { CSV = 0, DulemKeyFigures = 1, TorvikElectricFigures = 2 };

enum class RobinBCFunctionType : int { Linear = 0, Diode = 1, Tabular = 2, Expression = 3 };

enum class RobinBCFluxType : int { TotalFlux = 0, FluxPerLength = 1, FluxPerArea = 2 };

enum class MeshRefinementCombinationMethod : int { Max = 0, OneMinus = 1 };

// A Dirichlet condition needs a priority under Gmsh and a geometry type under SalomeUnv.
enum class MeshFormatType : int { None = 0, Gmsh = 1, SalomeUnv = 2 };

enum class GeometryFormatType : int { None = 0, Dxf = 1, PredefinedGeom = 2 };

enum class TimeIntegrationMode : int { None = 0, Transient = 1, SteadyState = 2, Direct = 3 };

// NoCoupling has a number of its own, which keeps a stated absence of a link apart from None.
enum class CouplingConditionType : int { None = 0, CellInterConnection = 1, Shunt = 2, NoCoupling = 3 };

enum class MaterialConditionType : int { None = 0, MetalGridSurface = 1, MetalGridLine = 2 };

enum class OutputConditionType : int { None = 0, SolutionLineNode = 1, SolutionVertexNode = 2 };

enum class MeshSource : int { Import = 0, Generate = 1, Geometry = 2 };

} // namespace input
