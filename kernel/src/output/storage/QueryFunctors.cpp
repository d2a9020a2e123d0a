/*
 * Orders result containers and cuts a query into groups by time, mesh or characterization
 * quantity. A grouping function pairs one comparison with the key function for the same field: it
 * sorts first, then splits. The two have to agree on what counts as equal, or a group could be
 * torn apart.
 */
#include "output/storage/QueryFunctors.h"
#include "fem/Vocabulary.h"

#include <cfloat>
#include <cmath>

bool compareContainersByTime(const ContainerPtr& a, const ContainerPtr& b)
{
    const double ta = a->timeStep;
    const double tb = b->timeStep;
    const bool nanA = std::isnan(ta);
    const bool nanB = std::isnan(tb);
    // NaN would break the ordering (it compares neither less nor equal); keep it behind all numbers.
    if (nanA || nanB) {
        // Two NaN times count as equal, so the iteration decides between them.
        if (nanA && nanB)
            return a->iteration < b->iteration;
        // Exactly one is NaN here: for a = 2 and b = NaN the result is true, the other way round
        // it is false.
        return nanB;
    }
    // Times that differ only by rounding are treated as one step and ordered by iteration.
    if (almostEqual(ta, tb))
        return a->iteration < b->iteration;
    return ta < tb;
}

bool compareContainersByMesh(const ContainerPtr& a, const ContainerPtr& b) { return a->meshId < b->meshId; }

const std::function<bool(const ContainerPtr&, const ContainerPtr&)> compareContainersByCharacterizationQuantity =
    [](const ContainerPtr& a, const ContainerPtr& b) {
        return a->quantityIdentifier.characterizationQuantity < b->quantityIdentifier.characterizationQuantity;
    };

const std::function<double(const ContainerPtr&)> containerTimeKey = [](const ContainerPtr& c) { return c->timeStep; };

const std::function<fem::MeshIdentifier(const ContainerPtr&)> containerMeshKey = [](const ContainerPtr& c) {
    return static_cast<fem::MeshIdentifier>(c->meshId);
};

const std::function<fem::CharacterizationQuantity(const ContainerPtr&)> containerCharacterizationQuantityKey =
    [](const ContainerPtr& c) {
        return static_cast<fem::CharacterizationQuantity>(c->quantityIdentifier.characterizationQuantity);
    };

std::vector<ContainerQuery> groupByTime(ContainerQuery& query)
{
    query.sort(compareContainersByTime);
    // NaN never equals itself, so each NaN time gets its own group; the split still ends.
    return query.split<double>(containerTimeKey);
}

std::vector<ContainerQuery> groupByMesh(ContainerQuery& query)
{
    // Equal keys must be neighbours before the split: mesh ids 1, 2, 1 would otherwise give three
    // runs instead of two.
    query.sort(compareContainersByMesh);
    return query.split<fem::MeshIdentifier>(containerMeshKey);
}

std::vector<ContainerQuery> groupByCharacterizationQuantity(ContainerQuery& query)
{
    query.sort(compareContainersByCharacterizationQuantity);
    return query.split<fem::CharacterizationQuantity>(containerCharacterizationQuantityKey);
}
