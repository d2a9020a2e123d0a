/*
 * Holds shared pointers to results and narrows, orders or groups them. filter and sort change the
 * query itself and return it for chaining, while sorted and split leave it alone and return new
 * queries. Copies share the result objects, so a change to one object shows in all of them.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// An ordered list of stored results that can be filtered, sorted and cut into runs.
template <class T>
class Query {
public:
    using Pointer = std::shared_ptr<T>;
    using Predicate = std::function<bool(const Pointer&)>;
    using Less = std::function<bool(const Pointer&, const Pointer&)>;

    Query() = default;
    explicit Query(std::vector<Pointer> results) : results(std::move(results)) {}
    Query(const Query&) = default;
    Query& operator=(const Query&) = default;
    virtual ~Query() = default;

    Query& filter(const Predicate& predicate)
    {
        // Collected aside and swapped in at the end, so a predicate that throws leaves the results
        // unchanged.
        std::vector<Pointer> kept;
        kept.reserve(results.size());
        for (const auto& item : results)
            if (predicate(item))
                kept.push_back(item);
        results.swap(kept);
        return *this;
    }

    // Unstable, like the sort the consumers were written against.
    Query& sort(const Less& less)
    {
        if (results.size() < 2)
            return *this;
        std::sort(results.begin(), results.end(), [&less](const Pointer& a, const Pointer& b) { return less(a, b); });
        return *this;
    }

    Query sorted(const Less& less) const
    {
        Query copy(*this);
        copy.sort(less);
        return copy;
    }

    // Maximal runs of consecutive elements whose key equals the run's first key.
    template <class K>
    std::vector<Query> split(const std::function<K(const Pointer&)>& key) const
    {
        // Keys 1, 1, 2, 1 give three runs: {1, 1}, {2} and {1}. Equal keys that are apart stay
        // apart, so sort by the key first to get one group per key.
        std::vector<Query> groups;
        std::size_t i = 0;
        while (i < results.size()) {
            const K first = key(results[i]);
            std::vector<Pointer> run{results[i]};
            std::size_t j = i + 1;
            for (; j < results.size(); ++j) {
                if (!(key(results[j]) == first))
                    break;
                run.push_back(results[j]);
            }
            groups.emplace_back(std::move(run));
            i = j;
        }
        return groups;
    }

    std::vector<Pointer> results;
};
