#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "meshing/geometry/PointDef.h"

namespace meshing {

// A two-dimensional line drawing: vertices, straight edges, named edge groups
// and named points. Vertex and edge ids equal their positions.
class GeometryDefinition {
public:
    using VertexDef = PointDef;

    struct EdgeDef {
        int32_t id = 0;
        std::vector<int32_t> nodes;

        template <class Archive>
        void serialize(Archive& ar, std::uint32_t version);
        bool operator==(const EdgeDef&) const = default;
    };

    // type 0: plain named group, type 1: subdomain
    struct GroupDef {
        std::string name;
        int32_t type = 0;
        std::vector<int32_t> edges;

        template <class Archive>
        void serialize(Archive& ar, std::uint32_t version);
        bool operator==(const GroupDef&) const = default;
    };

    // type 0: plain named point, type 1: marks the inside of a subdomain
    struct NamedVertexDef {
        std::string name;
        int32_t type = 0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;

        template <class Archive>
        void serialize(Archive& ar, std::uint32_t version);
        bool operator==(const NamedVertexDef&) const = default;
    };

    GeometryDefinition() = default;
    GeometryDefinition(const GeometryDefinition&) = default;
    GeometryDefinition& operator=(const GeometryDefinition&) = default;
    GeometryDefinition(GeometryDefinition&&) = default;
    GeometryDefinition& operator=(GeometryDefinition&&) = default;
    virtual ~GeometryDefinition() = default;

    bool operator==(const GeometryDefinition& other) const;

    // Empties all four lists.
    void clear();

    // Writes one archive: JSON for exactly ".json", binary otherwise.
    static void save(const GeometryDefinition& definition, std::ostream& out, const std::string& extension);

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t version);

    std::vector<VertexDef> vertices;
    std::vector<EdgeDef> edges;
    std::vector<GroupDef> groups;
    std::vector<NamedVertexDef> namedVertices;
};

} // namespace meshing
