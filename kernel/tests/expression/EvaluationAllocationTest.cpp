// Evaluation runs inside the parallel assembly loops, so it must not allocate: an allocation
// there takes the allocator's locks on every call. Counts this thread's allocations while armed.
#include "expression/ExpressionParserSymbolicDiff.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../support/AllocationCounting.h"

TEST(ExpressionParser, EvaluationDoesNotAllocate)
{
    ExpressionParserSymbolicDiff parser;
    double V = 0.0;
    parser.setConstant("A", 2.0);
    parser.setParameter("T", 300.0, false);
    parser.bindParameter("V", &V);
    parser.parseExpression("A*exp(V/0.0259) - 1 + sin(V)*V^2 - T*abs(V)", "V", true);

    // The counter itself must see an allocation, or the test proves nothing.
    {
        allocation_counting::Scope probeScope;
        int* volatile probe = new int(1);
        delete probe;
        ASSERT_EQ(probeScope.allocations(), 1);
    }

    double sum = 0.0;
    long allocations = 0;
    {
        allocation_counting::Scope scope;
        for (int i = 0; i < 1000; ++i) {
            V = 0.001 * i;
            sum += parser.getValue() + parser.getDerivative();
            const auto both = parser.getValueAndDerivative();
            sum += both.first - both.second;
        }
        allocations = scope.allocations();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
}
