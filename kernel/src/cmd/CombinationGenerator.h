/*
 * Enumerates combinations by keeping one cursor per inner list. A caller reads current(), calls
 * advance() and repeats until isDone().
 */
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cmd {

// Walks every combination of one element per inner list, as an odometer whose first
// position turns fastest. Every inner list must hold at least one element.
template <class T>
class CombinationGenerator {
public:
    using Lists = std::vector<std::vector<T>>;

    explicit CombinationGenerator(std::shared_ptr<Lists> lists) : lists(std::move(lists))
    {
        // Uses this->lists because the parameter of the same name has already been moved from.
        if (!this->lists)
            throw std::invalid_argument("call of CombinationGenerator constructor with nullptr argument");
        cursors.assign(this->lists->size(), 0);
    }
    virtual ~CombinationGenerator() = default;

    std::vector<T> current() const
    {
        std::vector<T> combination;
        combination.reserve(cursors.size());
        // With an empty outer list this yields one empty combination before the walk is done.
        for (std::size_t i = 0; i < cursors.size(); ++i)
            combination.push_back((*lists)[i].at(cursors[i]));
        return combination;
    }

    void advance()
    {
        if (done)
            throw std::runtime_error("call advance() on combination where end is already reached");
        if (cursors.empty()) {
            done = true;
            return;
        }
        // Starts as true so that the first position always moves; a later one moves only when its
        // predecessor wraps. Sizes 2 and 3 give (0,0), (1,0), (0,1), (1,1), (0,2), (1,2).
        bool carry = true;
        for (std::size_t i = 0; i < cursors.size() && carry; ++i) {
            carry = false;
            if (++cursors[i] >= (*lists)[i].size()) {
                cursors[i] = 0;
                carry = true;
            }
        }
        // A carry out of the last position means all cursors are back at zero, so current() would
        // return the first combination again.
        if (carry)
            done = true;
    }

    bool isDone() const { return done; }

private:
    bool done = false;
    std::shared_ptr<Lists> lists;
    std::vector<std::size_t> cursors;
};

} // namespace cmd
