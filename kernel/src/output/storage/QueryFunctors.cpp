#include "output/storage/QueryFunctors.h"

#include <cfloat>
#include <cmath>

namespace {

double relativeDifference(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return DBL_MAX;
    if (std::isinf(b)) return (std::isinf(a) && std::signbit(a) == std::signbit(b)) ? 0.0 : DBL_MAX;
    if (std::isinf(a)) return DBL_MAX;
    if ((a < 0) != (b < 0) && a != 0 && b != 0) return DBL_MAX;
    const double absA = std::max(std::fabs(a), DBL_MIN);
    const double absB = std::max(std::fabs(b), DBL_MIN);
    return std::max(std::fabs((absA - absB) / absA), std::fabs((absA - absB) / absB));
}

}  // namespace

bool almostEqual(double a, double b) {
    if (a == b) return true;
    const double r = relativeDifference(a, b);
    const double e = r > DBL_MAX * DBL_EPSILON ? DBL_MAX : r / DBL_EPSILON;
    return e <= 100.0;
}

bool compareContainersByTime(const ContainerPtr& a, const ContainerPtr& b) {
    const double ta = a->timeStep;
    const double tb = b->timeStep;
    const bool nanA = std::isnan(ta);
    const bool nanB = std::isnan(tb);
    // NaN would break the ordering (it compares neither less nor equal); keep it behind all numbers.
    if (nanA || nanB) {
        if (nanA && nanB) return a->iteration < b->iteration;
        return nanB;
    }
    if (almostEqual(ta, tb)) return a->iteration < b->iteration;
    return ta < tb;
}

bool compareContainersByMesh(const ContainerPtr& a, const ContainerPtr& b) { return a->meshId < b->meshId; }

const std::function<bool(const ContainerPtr&, const ContainerPtr&)> compareContainersByCharacterizationQuantity =
    [](const ContainerPtr& a, const ContainerPtr& b) {
        return a->quantityIdentifier.characterizationQuantity < b->quantityIdentifier.characterizationQuantity;
    };

const std::function<double(const ContainerPtr&)> containerTimeKey = [](const ContainerPtr& c) {
    return c->timeStep;
};

const std::function<fem::MeshIdentifier(const ContainerPtr&)> containerMeshKey = [](const ContainerPtr& c) {
    return static_cast<fem::MeshIdentifier>(c->meshId);
};

const std::function<fem::CharacterizationQuantity(const ContainerPtr&)> containerCharacterizationQuantityKey =
    [](const ContainerPtr& c) {
        return static_cast<fem::CharacterizationQuantity>(c->quantityIdentifier.characterizationQuantity);
    };

std::vector<ContainerQuery> groupByTime(ContainerQuery& query) {
    query.sort(compareContainersByTime);
    // NaN never equals itself, so each NaN time gets its own group; the split still ends.
    return query.split<double>(containerTimeKey);
}

std::vector<ContainerQuery> groupByMesh(ContainerQuery& query) {
    query.sort(compareContainersByMesh);
    return query.split<fem::MeshIdentifier>(containerMeshKey);
}

std::vector<ContainerQuery> groupByCharacterizationQuantity(ContainerQuery& query) {
    query.sort(compareContainersByCharacterizationQuantity);
    return query.split<fem::CharacterizationQuantity>(containerCharacterizationQuantityKey);
}
