/*
 * Describes time from ns up to s; with factor 1e-6, 250 us become 2.5e-4 s.
 */
#include "units/TimeUnit.h"

namespace units {

TimeUnit::TimeUnit() : BaseUnit({{"ms", 0.001}, {"ns", 1e-9}, {"s", 1.0}, {"us", 1e-6}}, "s") {}

TimeUnit::~TimeUnit() = default;

std::string TimeUnit::getQuantityName() const { return "time"; }

std::string TimeUnit::getSIUnit() const { return "s"; }

} // namespace units
