/*
 * Defines how a line drawing is archived, compared and emptied. Saving hands the whole record to
 * the shared archive writer, which reaches the nested records through their serialize templates.
 */
#include "meshing/geometry/GeometryDefinition.h"

#include <ostream>

#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "meshing/geometry/DefinitionArchive.h"

namespace meshing {

template <class Archive>
void GeometryDefinition::EdgeDef::serialize(Archive& ar, std::uint32_t)
{
    // Binary archives store no field names, so the order of the fields is the format; the same
    // holds for the other records here.
    ar(CEREAL_NVP(id), CEREAL_NVP(nodes));
}

template <class Archive>
void GeometryDefinition::GroupDef::serialize(Archive& ar, std::uint32_t)
{
    ar(CEREAL_NVP(name), CEREAL_NVP(type), CEREAL_NVP(edges));
}

template <class Archive>
void GeometryDefinition::NamedVertexDef::serialize(Archive& ar, std::uint32_t)
{
    ar(CEREAL_NVP(name), CEREAL_NVP(type), CEREAL_NVP(x), CEREAL_NVP(y), CEREAL_NVP(z));
}

template <class Archive>
void GeometryDefinition::serialize(Archive& ar, std::uint32_t)
{
    ar(CEREAL_NVP(vertices), CEREAL_NVP(edges), CEREAL_NVP(groups), CEREAL_NVP(namedVertices));
}

bool GeometryDefinition::operator==(const GeometryDefinition& other) const
{
    // Lists are compared in order and coordinates exactly, so the same drawing with its vertices
    // numbered differently is unequal.
    return vertices == other.vertices && edges == other.edges && groups == other.groups &&
           namedVertices == other.namedVertices;
}

void GeometryDefinition::clear()
{
    vertices.clear();
    edges.clear();
    groups.clear();
    namedVertices.clear();
}

void GeometryDefinition::save(const GeometryDefinition& definition, std::ostream& out, const std::string& extension)
{
    saveDefinitionArchive(definition, "GeometryDefinition", out, extension);
}

} // namespace meshing
