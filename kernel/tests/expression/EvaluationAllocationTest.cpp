// Evaluation runs inside the parallel assembly loops, so it must not allocate: an allocation
// there takes the allocator's locks on every call. Counts this thread's allocations while armed.
#include "expression/ExpressionParserSymbolicDiff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(ExpressionParser, EvaluationDoesNotAllocate) {
    ExpressionParserSymbolicDiff parser;
    double V = 0.0;
    parser.setConstant("A", 2.0);
    parser.setParameter("T", 300.0, false);
    parser.bindParameter("V", &V);
    parser.parseExpression("A*exp(V/0.0259) - 1 + sin(V)*V^2 - T*abs(V)", "V", true);

    // The counter itself must see an allocation, or the test proves nothing.
    counting = true;
    int* volatile probe = new int(1);
    counting = false;
    delete probe;
    ASSERT_EQ(allocations, 1);

    allocations = 0;
    double sum = 0.0;
    counting = true;
    for (int i = 0; i < 1000; ++i) {
        V = 0.001 * i;
        sum += parser.getValue() + parser.getDerivative();
        const auto both = parser.getValueAndDerivative();
        sum += both.first - both.second;
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
}
