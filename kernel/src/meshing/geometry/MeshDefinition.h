#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "meshing/geometry/PointDef.h"

namespace meshing {

// A finished mesh: nodes, elements, named boundaries and named subdomains.
class MeshDefinition {
public:
    using NodeDef = PointDef;

    // type: 0 line2, 1 tri3, 2 tri6, 3 quad4, 4 quad8; nodes are node ids
    struct ElementDef {
        int32_t id = 0;
        int32_t type = 0;
        std::vector<int32_t> nodes;

        template <class Archive>
        void serialize(Archive& ar, std::uint32_t version);
        bool operator==(const ElementDef&) const = default;
    };

    // type 0: indices are node ids, 1: element ids, others carried unchanged
    struct BoundaryConditionDef {
        std::string name;
        int32_t type = 0;
        std::vector<int32_t> indices;

        template <class Archive>
        void serialize(Archive& ar, std::uint32_t version);
        bool operator==(const BoundaryConditionDef&) const = default;
    };

    // indices are element ids
    struct SubDomainDef {
        std::string name;
        std::vector<int32_t> indices;

        template <class Archive>
        void serialize(Archive& ar, std::uint32_t version);
        bool operator==(const SubDomainDef&) const = default;
    };

    MeshDefinition() = default;
    // Reads one archive (JSON for exactly ".json", binary otherwise) and
    // renumbers ids to positions.
    MeshDefinition(std::istream& in, const std::string& extension);
    MeshDefinition(const MeshDefinition&) = default;
    MeshDefinition& operator=(const MeshDefinition&) = default;
    MeshDefinition(MeshDefinition&&) = default;
    MeshDefinition& operator=(MeshDefinition&&) = default;
    virtual ~MeshDefinition() = default;

    bool operator==(const MeshDefinition& other) const;

    static void save(const MeshDefinition& definition, std::ostream& out, const std::string& extension);

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t version);

    std::vector<NodeDef> nodes;
    std::vector<ElementDef> elements;
    std::vector<BoundaryConditionDef> boundaryConditions;
    std::vector<SubDomainDef> subDomains;

private:
    void renumber();
};

} // namespace meshing
