#include "FuzzSupport.h"
#include "expression/ExpressionParserSymbolicDiff.h"

#include <boost/exception/exception.hpp>

// The text is the law; value and derivative are evaluated at a few points (a NaN or an
// infinity is a valid result; a crash, a leak or undefined behaviour is not).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        ExpressionParserSymbolicDiff parser;
        double v = 0.0;
        parser.setConstant("A", 2.0);
        parser.bindParameter("V", &v);
        parser.parseExpression(text, "V", true);
        for (double x : {-1.3, 0.0, 0.4, 7.0}) {
            v = x;
            volatile double value = parser.getValue();
            volatile double derivative = parser.getDerivative();
            (void)value;
            (void)derivative;
        }
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
