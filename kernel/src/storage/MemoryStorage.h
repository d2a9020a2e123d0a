#pragma once

#include <memory>
#include <vector>

#include "storage/Storage.h"

template <class T>
class MemoryStorage : public Storage<T> {
public:
    // Keeps a snapshot, so the producer may change its own object afterwards.
    void store(const std::shared_ptr<T>& item) override { items.push_back(std::make_shared<T>(*item)); }
    void clear() override { items.clear(); }
    Query<T> queryAll() override { return Query<T>(items); }

    std::vector<std::shared_ptr<T>> items;
};
