/*
 * Numbers the operators and leaf kinds that tag tree nodes, and sets the tolerance for near-zero
 * tests. The values matter: functionLink indexes its name table with them, and the parser's
 * function lookup relies on none being negative to use -1 for "not found".
 */
#pragma once

#include <cstdint>

namespace Ev3 {

enum OpCode : int32_t {
    opSum = 0,
    opDifference = 1,
    opProduct = 2,
    opFraction = 3,
    opPower = 4,
    opPlus = 5,
    opMinus = 6,
    opSin = 7,
    opCos = 8,
    opTan = 9,
    opAsin = 10,
    opAcos = 11,
    opAtan = 12,
    opSinh = 13,
    opCosh = 14,
    opTanh = 15,
    opAsinh = 16,
    opAcosh = 17,
    opAtanh = 18,
    opLog2 = 19,
    opLog10 = 20,
    opLog = 21,
    opLn = 22,
    opLngamma = 23,
    opGamma = 24,
    opExp = 25,
    opErf = 26,
    opErfc = 27,
    opSqrt = 28,
    opCbrt = 29,
    opBesselJ0 = 30,
    opBesselJ1 = 31,
    opBesselY0 = 32,
    opBesselY1 = 33,
    opSign = 34,
    opRint = 35,
    opAbs = 36,
    opCot = 37,
    opCoth = 38,
    opVariable = 39,
    opConstant = 40
};

// The double just below 1e-50; every "within tolerance" test is strict against it.
inline constexpr double kEpsilon = 9.999999999999999e-51;

} // namespace Ev3
