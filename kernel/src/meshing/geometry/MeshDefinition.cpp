/*
 * Reads, writes and compares finished meshes. A binary load checks each list's count against the
 * archive length before allocating, using the least size an item can have, while JSON loads and
 * all saves go through the library's own list handling. After a load, ids are renumbered to
 * positions and the references to them are rewritten, so later code can use an id as an index.
 */
#include "meshing/geometry/MeshDefinition.h"

#include <istream>
#include <map>
#include <ostream>

#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "meshing/geometry/DefinitionArchive.h"

namespace meshing {

// The fewest bytes of one item in a binary archive: its fields, an empty list or name being
// its count alone.
constexpr std::size_t kCountBytes = sizeof(cereal::size_type);
// A 4-byte id and three 8-byte coordinates make 28 bytes, so a 280-byte archive may claim at most
// 10 nodes.
constexpr std::size_t kNodeBytes = 4 + 3 * 8;
// Id, type and the count of an empty node list. A minimum set too high would reject valid
// archives.
constexpr std::size_t kElementBytes = 4 + 4 + kCountBytes;
constexpr std::size_t kBoundaryBytes = kCountBytes + 4 + kCountBytes;
constexpr std::size_t kSubDomainBytes = 2 * kCountBytes;

template <class Archive>
void MeshDefinition::ElementDef::serialize(Archive& ar, std::uint32_t)
{
    // This branch must read the fields in the order the other branch writes them, or binary
    // archives no longer load.
    if constexpr (isBinaryInput<Archive>) {
        ar(id, type);
        loadCounted(ar, nodes, 4);
    } else {
        ar(CEREAL_NVP(id), CEREAL_NVP(type), CEREAL_NVP(nodes));
    }
}

template <class Archive>
void MeshDefinition::BoundaryConditionDef::serialize(Archive& ar, std::uint32_t)
{
    if constexpr (isBinaryInput<Archive>) {
        loadCounted(ar, name);
        ar(type);
        loadCounted(ar, indices, 4);
    } else {
        ar(CEREAL_NVP(name), CEREAL_NVP(type), CEREAL_NVP(indices));
    }
}

template <class Archive>
void MeshDefinition::SubDomainDef::serialize(Archive& ar, std::uint32_t)
{
    if constexpr (isBinaryInput<Archive>) {
        loadCounted(ar, name);
        loadCounted(ar, indices, 4);
    } else {
        ar(CEREAL_NVP(name), CEREAL_NVP(indices));
    }
}

template <class Archive>
void MeshDefinition::serialize(Archive& ar, std::uint32_t)
{
    if constexpr (isBinaryInput<Archive>) {
        loadCounted(ar, nodes, kNodeBytes);
        loadCounted(ar, elements, kElementBytes);
        loadCounted(ar, boundaryConditions, kBoundaryBytes);
        loadCounted(ar, subDomains, kSubDomainBytes);
    } else {
        ar(CEREAL_NVP(nodes), CEREAL_NVP(elements), CEREAL_NVP(boundaryConditions), CEREAL_NVP(subDomains));
    }
}

bool MeshDefinition::operator==(const MeshDefinition& other) const
{
    return nodes == other.nodes && elements == other.elements && boundaryConditions == other.boundaryConditions &&
           subDomains == other.subDomains;
}

void MeshDefinition::save(const MeshDefinition& definition, std::ostream& out, const std::string& extension)
{
    saveDefinitionArchive(definition, "MeshDefinition", out, extension);
}

MeshDefinition::MeshDefinition(std::istream& in, const std::string& extension)
{
    loadDefinitionArchive(*this, "MeshDefinition", in, extension);
    renumber();
}

void MeshDefinition::renumber()
{
    std::map<int32_t, int32_t> nodeMap;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto pos = static_cast<int32_t>(i);
        // Only ids that change are recorded. Ids 0, 5 at positions 0, 1 give the map {5: 1}, and a
        // reference to 0 stays as it is.
        if (nodes[i].id != pos) {
            nodeMap[nodes[i].id] = pos;
            nodes[i].id = pos;
        }
    }
    std::map<int32_t, int32_t> elementMap;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto pos = static_cast<int32_t>(i);
        if (elements[i].id != pos) {
            elementMap[elements[i].id] = pos;
            elements[i].id = pos;
        }
    }
    auto remap = [](std::vector<int32_t>& list, const std::map<int32_t, int32_t>& map) {
        if (map.empty()) {
            return;
        }
        for (auto& index : list) {
            // Each index is looked up once in the old ids, so exchanged ids work: with {0: 1, 1:
            // 0} the list 0, 1 becomes 1, 0. An index without an entry is kept.
            const auto it = map.find(index);
            if (it != map.end()) {
                index = it->second;
            }
        }
    };
    for (auto& element : elements) {
        remap(element.nodes, nodeMap);
    }
    for (auto& bc : boundaryConditions) {
        // The type decides which numbering the indices belong to; using the wrong map would
        // silently point them at other items.
        if (bc.type == 0) {
            remap(bc.indices, nodeMap);
        } else if (bc.type == 1) {
            remap(bc.indices, elementMap);
        }
    }
    for (auto& subDomain : subDomains) {
        remap(subDomain.indices, elementMap);
    }
}

} // namespace meshing
