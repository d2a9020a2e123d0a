/*
 * Looks currents and luminances up in measured curves and keeps a record of voltages outside the
 * current table. The constructor converts the columns to SI, checks them and builds the splines;
 * after that the curves are only read. Look-ups inside a parallel region count into a slot per
 * thread, those outside go into the list `counted`. collectSlots folds the slots into that list,
 * and takeOutOfTableLookUps hands it over and empties it. A counter shared by all laws of this
 * class numbers the entries, so that records of several laws can be put in order.
 */
#include "fem/physics/laws/ElTransferLawLocalJV.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "fem/physics/laws/ElTransferLawDiodeModel.h"
#include "units/CurrentDensityUnit.h"
#include "units/LuminanceUnit.h"
#include "units/VoltageUnit.h"

namespace fem {

namespace {

std::string tableName(const std::string& subdomain, const input::CouplingParameters::LocalJVFileParameters& table)
{
    return "local J-V table of material/subdomain \"" + subdomain + "\" (file \"" + table.localJVFile + "\")";
}

std::vector<double> toSI(const std::vector<double>& values, const units::BaseUnit& unit, const std::string& text)
{
    std::vector<double> converted;
    converted.reserve(values.size());
    for (double v : values)
        converted.push_back(unit.getConverter().toSI(v, text));
    return converted;
}

// Rows are reported from 1, so index 0 appears as row 1.
void requireFiniteColumn(const std::vector<double>& values, const std::string& table, const std::string& column)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i]))
            throw std::invalid_argument(table + ": " + column + " value in row " + std::to_string(i + 1) +
                                        " is not finite");
}

// The spline neither sorts nor checks its abscissae; a falling voltage would give wrong currents.
bool strictlyRising(const std::vector<double>& x)
{
    // The negated comparison finds equal neighbours and NaN as well as falling values. An empty or
    // one-row column counts as rising, which is why the caller checks the length first.
    return std::adjacent_find(x.begin(), x.end(), [](double a, double b) { return !(a < b); }) == x.end();
}

} // namespace

ElTransferLawLocalJV::ElTransferLawLocalJV(const input::CouplingParameters::SubdomainCouplingParameters& subdomain,
                                           const input::TimeIntegrationParameters& timeIntegration)
    : ElTransferLaw(subdomain, timeIntegration), subdomainName(subdomain.subdomainName),
      outOfTable(static_cast<std::size_t>(std::max(omp_get_max_threads(), 1)))
{
    const auto& table = subdomain.localJVFileParameters;
    if (!isDirect)
        requireFinite(defaultStackCapacitance() / dt, "local J-V table", subdomainName, "capacitance/dt");
    // Must run before the luminance part: it guarantees at least 3 voltages, so an empty luminance
    // column fails the size comparison below and is skipped.
    buildCurrentSpline(table);

    if (table.luminanceValues.size() == table.voltageValues.size()) {
        const std::vector<double> v = toSI(table.voltageValues, units::VoltageUnit(), table.vUnit);
        std::vector<double> l = table.luminanceValues;
        // Without a unit text the column is used as it stands.
        if (!table.lUnit.empty())
            l = toSI(l, units::LuminanceUnit(), table.lUnit);
        // Without a usable luminance curve the efficiency rule stands in.
        luminanceSpline.init(v, l);
    }
}

void ElTransferLawLocalJV::buildCurrentSpline(const input::CouplingParameters::LocalJVFileParameters& table)
{
    const std::string name = tableName(subdomainName, table);
    const std::vector<double> v = toSI(table.voltageValues, units::VoltageUnit(), table.vUnit);
    const std::vector<double> j = toSI(table.currentDensityValues, units::CurrentDensityUnit(), table.jUnit);
    if (v.size() != j.size())
        throw std::invalid_argument(name + ": " + std::to_string(v.size()) + " voltages but " +
                                    std::to_string(j.size()) + " current densities");
    if (v.size() < 3)
        throw std::invalid_argument(name + ": at least 3 rows are needed, has " + std::to_string(v.size()));
    requireFiniteColumn(v, name, "voltage");
    requireFiniteColumn(j, name, "current density");
    if (!strictlyRising(v))
        throw std::invalid_argument(name + ": the voltages must rise strictly");
    // Starts from an empty spline because createDarkCopy calls this on a copy that already carries
    // the light curve.
    currentSpline = interpolation::SplineInterpolation();
    if (!currentSpline.init(v, j))
        throw std::invalid_argument(name + ": no spline through the table");
}

// Written out because the atomic and the mutex cannot be copied. The copy gets as many slots as
// the original, but empty ones, and an empty `counted`; taking the counts along would report the
// same look-ups twice.
ElTransferLawLocalJV::ElTransferLawLocalJV(const ElTransferLawLocalJV& other)
    : ElTransferLaw(other), currentSpline(other.currentSpline), luminanceSpline(other.luminanceSpline),
      subdomainName(other.subdomainName), outOfTable(other.outOfTable.size())
{
}

ElTransferLawLocalJV::~ElTransferLawLocalJV() = default;

namespace {

// Orders the counts of every law as single additions to a record would have come.
std::atomic<std::uint64_t> countedSequence{0};

} // namespace

void ElTransferLawLocalJV::countOne(double voltage, int times) const
{
    // Joins the last entry only if its number is still the newest among all laws. Values 1.5 and
    // 1.7 in a row give one entry with first 1.5, highest 1.7 and count 2; if another law adds an
    // entry in between, 1.7 opens a new one, which keeps the order across laws.
    if (!counted.empty() && counted.back().sequence == countedSequence.load(std::memory_order_relaxed)) {
        OutOfTableLookUps& last = counted.back();
        last.lowest = std::min(last.lowest, voltage);
        last.highest = std::max(last.highest, voltage);
        last.count += times;
        return;
    }
    counted.push_back({subdomainName, voltage, voltage, voltage, times, ++countedSequence});
}

void ElTransferLawLocalJV::reportOutOfRange(double voltage, int times) const
{
    // The first and last table voltages count as inside. NaN fails both comparisons and is not
    // counted.
    if (!(voltage < currentSpline.getFirstX() || voltage > currentSpline.getLastX()))
        return;
    // Inside an assembly's parallel region, even one of one thread, the slot of the thread counts
    // them; outside the values count one by one, in their order.
    if (omp_get_level() == 0) {
        // Look-ups of an earlier parallel region must enter the list before this later value, or
        // the order of the record would be lost.
        collectSlots();
        countOne(voltage, times);
        return;
    }
    const int thread = omp_get_thread_num();
    // The slots are sized at construction; a larger team started later has thread numbers without
    // a slot, and those threads share `counted` under the lock.
    if (thread < 0 || static_cast<std::size_t>(thread) >= outOfTable.size()) {
        const std::lock_guard<std::mutex> lock(countedMutex);
        countOne(voltage, times);
        return;
    }
    OutOfTableSlot& slot = outOfTable[static_cast<std::size_t>(thread)];
    // A count of 0 marks an unused slot, so its other fields are meaningless until this branch
    // fills them.
    if (slot.count == 0) {
        // Drawn once per filling of the slot, not per look-up, which keeps threads off the shared
        // counter. Relaxed order is enough, since only the number itself matters.
        slot.ticket = nextTicket.fetch_add(1, std::memory_order_relaxed);
        slot.first = slot.lowest = slot.highest = voltage;
    } else {
        slot.lowest = std::min(slot.lowest, voltage);
        slot.highest = std::max(slot.highest, voltage);
    }
    slot.count += times;
}

// Called outside parallel regions only (at a look-up outside them, and when the task asks).
void ElTransferLawLocalJV::collectSlots() const
{
    const OutOfTableSlot* earliest = nullptr;
    long long count = 0;
    double lowest = 0.0;
    double highest = 0.0;
    for (const OutOfTableSlot& slot : outOfTable) {
        if (slot.count == 0)
            continue;
        // The extremes start from the first used slot, because starting from 0 would report a
        // lowest value of 0 even if every voltage lay above the table.
        if (earliest == nullptr) {
            lowest = slot.lowest;
            highest = slot.highest;
        }
        // The smallest ticket decides whose first value is kept. If slot 0 has ticket 2 and first
        // value 1.4, and slot 3 has ticket 1 and first value -1.2, the entry starts with -1.2.
        if (earliest == nullptr || slot.ticket < earliest->ticket)
            earliest = &slot;
        count += slot.count;
        lowest = std::min(lowest, slot.lowest);
        highest = std::max(highest, slot.highest);
    }
    // Leaving without a new number matters to countOne, which could not join consecutive values if
    // each empty collection raised the sequence.
    if (earliest == nullptr)
        return;
    counted.push_back({subdomainName, earliest->first, lowest, highest, count, ++countedSequence});
    // Resets the counts so that the next value in each slot draws a new ticket and becomes its
    // first.
    for (OutOfTableSlot& slot : outOfTable)
        slot = OutOfTableSlot{};
}

void ElTransferLawLocalJV::takeOutOfTableLookUps(std::vector<OutOfTableLookUps>& out) const
{
    // Folds in what is still in the slots first; otherwise the copy below would miss the latest
    // parallel region.
    collectSlots();
    out.insert(out.end(), counted.begin(), counted.end());
    counted.clear();
}

double ElTransferLawLocalJV::getCurrentDensity(double voltage, double voltageChange, int meshIdentifier) const
{
    reportOutOfRange(voltage);
    double j = 0.0;
    currentSpline.evaluate(voltage, j);
    // The capacitive current is added to the table value and is not part of the spline; a direct
    // run leaves it out.
    const double transient = isDirect ? 0.0 : voltageChange * defaultStackCapacitance() / dt;
    return sheetSign(meshIdentifier) * (j + transient);
}

double ElTransferLawLocalJV::getCurrentDensityDerivative(double voltage, int) const
{
    reportOutOfRange(voltage);
    double dj = 0.0;
    currentSpline.evaluateDerivative(voltage, dj);
    return dj;
}

// One look-up, but the record counts evaluations of the current density and of its derivative:
// outside the table it counts twice, as the two single calls would.
void ElTransferLawLocalJV::evaluate(double voltage, double voltageChange, int meshIdentifier, double& currentDensity,
                                    double& derivative) const
{
    reportOutOfRange(voltage);
    reportOutOfRange(voltage);
    double j = 0.0;
    currentSpline.evaluate(voltage, j);
    const double transient = isDirect ? 0.0 : voltageChange * defaultStackCapacitance() / dt;
    currentDensity = sheetSign(meshIdentifier) * (j + transient);
    derivative = 0.0;
    currentSpline.evaluateDerivative(voltage, derivative);
}

void ElTransferLawLocalJV::evaluateForBothSheets(double voltage, double voltageChange, double& top,
                                                 double& topDerivative, double& bottom, double& bottomDerivative) const
{
    // Four is two sheets times one value and one derivative, the same count as two calls of
    // evaluate.
    reportOutOfRange(voltage, 4);
    double j = 0.0;
    double dj = 0.0;
    currentSpline.evaluateWithDerivative(voltage, j, dj);
    const double transient = isDirect ? 0.0 : voltageChange * defaultStackCapacitance() / dt;
    // Only the current changes sign between the sheets: j = 5 without a transient gives 5 on top
    // and -5 at the bottom, while both derivatives stay dj.
    top = sheetSign(1) * (j + transient);
    bottom = sheetSign(2) * (j + transient);
    topDerivative = dj;
    bottomDerivative = dj;
}

double ElTransferLawLocalJV::getLuminance(double voltage) const
{
    // The efficiency rule goes through getCurrentDensity and so counts voltages outside the table;
    // the luminance spline below does not count them.
    if (!luminanceSpline.isInitialized())
        return ElTransferLaw::getLuminance(voltage);
    double l = 0.0;
    luminanceSpline.evaluate(voltage, l);
    // A cubic can dip below zero between measured points, hence the lower limit.
    return std::max(l, 0.0);
}

std::unique_ptr<ElTransferLawLocalJV>
ElTransferLawLocalJV::createDarkCopy(const input::CouplingParameters::LocalJVFileParameters& dark) const
{
    auto copy = std::make_unique<ElTransferLawLocalJV>(*this);
    // Replaces the current curve only after the copy exists, so this law keeps its own. An
    // unusable dark table throws here, with the dark file named in the message.
    copy->buildCurrentSpline(dark);
    return copy;
}

std::unique_ptr<ElTransferLaw>
ElTransferLawLocalJV::createDarkLaw(const input::CouplingParameters::SubdomainCouplingParameters& subdomain) const
{
    return createDarkCopy(subdomain.thermalToElectricCouplingParameters.localJVFileParametersDark);
}

} // namespace fem
