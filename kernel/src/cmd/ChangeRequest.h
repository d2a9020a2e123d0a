#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

namespace cmd {

// One swept parameter set to one value (SI). The extended id keys the parameter in step
// directories, run records, sweep-table columns and the sweep-step cache.
class ChangeRequest {
public:
    // The prefix word of the identifier.
    enum class Type : std::int32_t { Condition = 0, Mesh = 1, Geometry = 2, Electrode = 3, CouplingElectric = 4 };

    ChangeRequest() = default;
    ChangeRequest(Type type, std::string identifier, std::string target, std::vector<std::string> conditions,
                  double value);
    ChangeRequest(const ChangeRequest&) = default;
    ChangeRequest& operator=(const ChangeRequest&) = default;
    virtual ~ChangeRequest() = default;

    // identifier_target, then _ and the condition names joined by ';' when that text is not empty.
    std::string getExtendedId() const;

    // Same type, identical value, identifier and target, and the same condition names in any order.
    bool operator==(const ChangeRequest& other) const;
    bool operator!=(const ChangeRequest& other) const { return !(*this == other); }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const /*version*/)
    {
        ar(type, value, identifier, target, conditions);
    }

    Type type = Type::Condition;
    std::string identifier;
    std::string target;
    std::vector<std::string> conditions;
    double value = 0.0;
};

// The condition names joined in list order; `separator` only goes before a name when the text
// built so far is not empty.
std::string joinConditionNames(const std::vector<std::string>& names, const std::string& separator);

} // namespace cmd
