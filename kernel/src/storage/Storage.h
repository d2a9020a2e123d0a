#pragma once

#include <cstdint>
#include <memory>

#include "storage/Query.h"

// Backend that keeps the result objects of one task.
template <class T>
class Storage {
public:
    virtual ~Storage() = default;
    virtual void store(const std::shared_ptr<T>& item) = 0;
    virtual void storeAll(const Query<T>& query)
    {
        for (const auto& item : query.results)
            store(item);
    }
    virtual void clear() = 0;
    virtual Query<T> queryAll() = 0;
    // Same as queryAll filtered on the quantity type; backends may answer it without loading everything.
    virtual Query<T> queryByQuantityType(int32_t quantityType)
    {
        return queryAll().filter(
            [quantityType](const std::shared_ptr<T>& c) { return c->quantityIdentifier.quantityType == quantityType; });
    }
};
