#pragma once

// Equal, or at most 100 machine epsilons apart in relative terms.
bool almostEqual(double a, double b);
