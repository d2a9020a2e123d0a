#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "meshing/geometry/MeshDefinition.h"

namespace fem {
class Discretization;
class Mesh;
} // namespace fem

namespace meshing {

// The bound meshes of a sweep step, kept for the next step made from the same mesh: its nodes,
// elements, numbering and flat arrays are what that step would build again from the mesh cache.
// The conditions are not kept: every step binds its own to these meshes.
struct StepMeshes {
    std::string key; // what the meshes were made from, see GeometryMesherDiscretizationFactory
    std::shared_ptr<fem::Mesh> top, bottom;
    MeshDefinition regions; // the named boundaries and subdomains only
    std::vector<std::pair<double, double>> nodeCoordinates;
};

// The kept meshes when they were made from key, taken out for one step alone (steps running side
// by side never share a mesh); otherwise nothing, and meshes kept from another key are dropped
// first, so that their memory is free before the new ones are built.
std::unique_ptr<StepMeshes> takeStepMeshes(const std::string& key);

// The meshes a step has just made or taken: they are kept again when that step gives its
// discretisation back (keepStepMeshes).
void lendStepMeshes(std::unique_ptr<StepMeshes> meshes);

// The step is done with its discretisation: its meshes, if lent, are kept for the next step and
// replace any kept before. Call before the discretisation is dropped.
void keepStepMeshes(const fem::Discretization& discretization);

// Drops every kept and lent mesh (tests, and a run that wants its memory back).
void dropStepMeshes();

} // namespace meshing
