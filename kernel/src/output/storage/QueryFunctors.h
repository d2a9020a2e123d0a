#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/AlmostEqual.h"
#include "fem/MeshIdentifier.h"
#include "fem/Vocabulary.h"
#include "storage/Container.h"
#include "storage/Query.h"

using ContainerPtr = std::shared_ptr<storage::Container>;
using ContainerQuery = Query<storage::Container>;

// Strict "less" by time step, then by iteration; NaN time steps order after every number.
bool compareContainersByTime(const ContainerPtr& a, const ContainerPtr& b);
bool compareContainersByMesh(const ContainerPtr& a, const ContainerPtr& b);

extern const std::function<bool(const ContainerPtr&, const ContainerPtr&)> compareContainersByCharacterizationQuantity;
extern const std::function<double(const ContainerPtr&)> containerTimeKey;
extern const std::function<fem::MeshIdentifier(const ContainerPtr&)> containerMeshKey;
extern const std::function<fem::CharacterizationQuantity(const ContainerPtr&)> containerCharacterizationQuantityKey;

// Each sorts the given query in place and cuts it into runs of equal key.
std::vector<ContainerQuery> groupByTime(ContainerQuery& query);
std::vector<ContainerQuery> groupByMesh(ContainerQuery& query);
std::vector<ContainerQuery> groupByCharacterizationQuantity(ContainerQuery& query);
