/*
 * Produces the finite element meshes of both electrodes from a single geometry. generateMeshes
 * first tries to take over the meshes of the previous step by a text key; otherwise meshGeometry
 * fills meshDefinition_ from the mesh cache or a mesher, and bindMesh turns that definition into
 * one mesh per enabled electrode. meshDefinition_ is the state shared between these steps, so
 * meshGeometry has to come before bindMesh. Mesher runs are serialised by mesherMutex, and
 * failures of the cache are logged and lead to a new mesh.
 */
#include "meshing/factories/GeometryMesherDiscretizationFactory.h"

#include <stdexcept>
#include <utility>

#include <boost/filesystem/operations.hpp>

#include "core/Config.h"
#include "core/GlobalDefinitions.h"
#include "core/PhaseTimes.h"
#include "core/logging/LogService.h"
#include "fem/ConditionMap.h"
#include "fem/Discretization.h"
#include "fem/Mesh.h"
#include "input/SimulationParameters.h"
#include "meshing/binders/GeometryMeshBinder.h"
#include "meshing/cache/MeshCache.h"
#include "meshing/dxf/GeometryDxfExport.h"
#include "meshing/factories/StepMeshes.h"
#include "meshing/layouts/PredefinedGeometryRegistry.h"
#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {

std::mutex mesherMutex;

namespace {

void log(const std::string& message) { logging::LogService::log(message); }

// lookupCache and insertCache both build their key here, so a setting added for one is
// automatically used by the other. stepMeshesKey takes the version from here as well, which ties
// reused step meshes to the same version number.
MeshCacheKey makeKey(const GeometryDefinition& geometry, const input::MeshParameters& parameters)
{
    MeshCacheKey key;
    key.geometry = geometry;
    key.mesher = parameters.meshTool;
    key.hmin = parameters.hmin;
    key.hmax = parameters.hmax;
    key.maxnumvert = parameters.maxnodes;
    // BAMG meshes stored before version 3 leave the corners out of their edge sets; Netgen meshes
    // of 2e4 to 2e5 nodes before version 3 were made directly, larger ones refined once only
    key.version = parameters.meshTool == "bamg" || parameters.meshTool == "netgen" ? 3 : 2;
    return key;
}

// Everything the bound meshes of a step are made from: the geometry, the mesh settings, how each
// electrode's mesh is bound (its unit and height) and the numbering's block structure.
std::string stepMeshesKey(const GeometryDefinition& geometry, const input::SimulationParameters& parameters)
{
    const auto& top = parameters.topElectrode;
    const auto& bottom = parameters.bottomElectrode;
    // The same choice as in generateMeshes: with both electrodes enabled the top one's settings
    // produce the mesh, so the bottom one's size settings are not part of the key.
    const input::MeshParameters& meshed = top.enabled ? top.mesh : bottom.mesh;
    std::string key = MeshCache::computeGeometryHash(geometry);
    for (const std::string& part :
         {meshed.meshTool, MeshCache::formatSize(meshed.hmin), MeshCache::formatSize(meshed.hmax),
          std::to_string(meshed.maxnodes), std::to_string(makeKey(geometry, meshed).version),
          std::to_string(static_cast<int>(parameters.couplingElectric.method))})
        key += '|' + part;
    // Top always comes before bottom, so the position tells the electrodes apart. With only the
    // top enabled the key ends in "|on " with its unit and height, followed by "|off ".
    for (const auto* e : {&top, &bottom}) {
        key += e->enabled ? "|on " : "|off ";
        if (e->enabled)
            key += e->mesh.meshLengthUnit + ' ' + MeshCache::formatSize(e->mesh.zPosition);
    }
    return key;
}

} // namespace

GeometryMesherDiscretizationFactory::GeometryMesherDiscretizationFactory(const core::Config& config) : config_(config)
{
}

GeometryMesherDiscretizationFactory::~GeometryMesherDiscretizationFactory() = default;

void GeometryMesherDiscretizationFactory::generateMeshes(const input::SimulationParameters& parameters,
                                                         fem::Discretization& discretization,
                                                         MeshRefinementDefinition& refinement)
{
    log("geometry mesher discretization factory: running");
    const auto& top = parameters.topElectrode;
    const auto& bottom = parameters.bottomElectrode;
    // Both sheets come from one mesh and are coupled node to node: they must be the same size.
    if (top.enabled && bottom.enabled && top.mesh.meshLengthUnit != bottom.mesh.meshLengthUnit) {
        throw std::invalid_argument("the top electrode's mesh length unit '" + top.mesh.meshLengthUnit +
                                    "' differs from the bottom electrode's '" + bottom.mesh.meshLengthUnit +
                                    "': both electrodes are meshed from one geometry");
    }
    fem::ConditionMap& conditions = *discretization.getConditionMap();
    // The meshes of the last step made from the same geometry and mesh settings are taken over
    // as they are; any others are dropped before these are built.
    const input::MeshParameters* meshed = top.enabled ? &top.mesh : bottom.enabled ? &bottom.mesh : nullptr;
    // Stays empty when neither electrode is enabled; no mesh is then made or bound.
    GeometryDefinition geometry;
    std::string key;
    std::unique_ptr<StepMeshes> reused;
    if (meshed != nullptr) {
        log(top.enabled ? "generate top mesh" : "generate bottom mesh");
        // Read once and used for the key as well as for meshing. With both electrodes enabled this
        // is the top one's geometry, and it serves both.
        geometry = electrodeGeometry(*meshed);
        // From the first refinement iteration on, the mesh also depends on the refinement data,
        // which the key does not contain. The key then stays empty, and the new meshes are not
        // kept for a later step.
        if (!geometry.vertices.empty() && refinement.refinementIterations == 0)
            key = stepMeshesKey(geometry, parameters);
    }
    reused = takeStepMeshes(key);
    if (reused) {
        log("meshes of the previous step reused");
        // The condition objects are created anew for each discretization, so reused meshes have to
        // be bound again to those of this step. The binder works from the stored regions, because
        // meshDefinition_ is not filled on this path.
        GeometryMeshBinder binder(reused->regions, conditions);
        for (const auto& mesh : {reused->top, reused->bottom}) {
            if (mesh) {
                binder.bindConditions(*mesh);
                discretization.addMesh(mesh);
            }
        }
        if (top.enabled) {
            // Moves the coordinates on just as the branch for new meshes does, so the refinement
            // data looks the same to the caller whether or not a mesh was reused.
            refinement.previousNodeCoordinates = refinement.nodeCoordinates;
            refinement.nodeCoordinates = reused->nodeCoordinates;
        }
        // Given back only after binding, for the next step to take; reused is null from here on.
        lendStepMeshes(std::move(reused));
    } else {
        if (top.enabled) {
            meshGeometry(geometry, top.mesh, refinement);
            discretization.addMesh(bindMesh(topElectrodeMeshName, fem::TopElectrode, top.mesh, conditions));
            refinement.previousNodeCoordinates = refinement.nodeCoordinates;
            // Node ids serve as positions in this list, so they must run from 0 to the number of
            // nodes minus one. With three nodes the ids 0, 1 and 2 fill it, while an id of 3 makes
            // at() throw.
            refinement.nodeCoordinates.assign(meshDefinition_.nodes.size(), {0.0, 0.0});
            for (const auto& node : meshDefinition_.nodes) {
                refinement.nodeCoordinates.at(static_cast<std::size_t>(node.id)) = {node.x, node.y};
            }
        }
        if (bottom.enabled) {
            // With both electrodes enabled the bottom one is bound from the definition that
            // meshing the top one left in meshDefinition_, which gives the two sheets matching
            // nodes. The mesher runs for the bottom settings only when the top is disabled.
            if (top.enabled) {
                log("generate bottom mesh");
            } else {
                meshGeometry(geometry, bottom.mesh, refinement);
            }
            discretization.addMesh(bindMesh(bottomElectrodeMeshName, fem::BottomElectrode, bottom.mesh, conditions));
        }
        if (!key.empty()) {
            auto made = std::make_unique<StepMeshes>();
            // The key is moved out here, so it must not be read after this point.
            made->key = std::move(key);
            if (top.enabled)
                made->top = discretization.getMesh(fem::TopElectrode);
            if (bottom.enabled)
                made->bottom = discretization.getMesh(fem::BottomElectrode);
            // Only the boundary conditions and subdomains are stored from the definition, as these
            // are what a later step hands to its binder; the nodes and elements live on in the
            // shared meshes.
            made->regions.boundaryConditions = meshDefinition_.boundaryConditions;
            made->regions.subDomains = meshDefinition_.subDomains;
            if (top.enabled)
                made->nodeCoordinates = refinement.nodeCoordinates;
            lendStepMeshes(std::move(made));
        }
    }
    // Runs for reused and new meshes alike, and only warns: with both electrodes present, one
    // without a contact can still be solved through the coupling.
    if (top.enabled && bottom.enabled) {
        for (const auto& [mesh, name] :
             {std::pair{fem::TopElectrode, "top"}, std::pair{fem::BottomElectrode, "bottom"}}) {
            if (!conditions.hasElectricContact(static_cast<int>(mesh))) {
                conditions.warn(std::string("the ") + name +
                                " electrode has no contact (no Dirichlet, Neumann or Robin condition on its mesh): no "
                                "current can leave it, and only the coupling holds its potential");
            }
        }
    }
    log("geometry mesher discretization factory: terminated successfully");
}

void GeometryMesherDiscretizationFactory::generateElectrodeMesh(const input::MeshParameters& parameters,
                                                                MeshRefinementDefinition& refinement)
{
    meshGeometry(electrodeGeometry(parameters), parameters, refinement);
}

GeometryDefinition GeometryMesherDiscretizationFactory::electrodeGeometry(const input::MeshParameters& parameters)
{
    namespace fs = boost::filesystem;
    GeometryDefinition geometry;
    const fs::path geometryPath(parameters.meshPath);
    if (parameters.geometryFormatType == input::GeometryFormatType::Dxf) {
        // The overload with an error code does not throw, so a path that cannot be examined and a
        // file that does not exist end in the same exception below.
        boost::system::error_code error;
        const fs::file_status status = fs::status(geometryPath, error);
        if (error || !fs::exists(status)) {
            throw std::logic_error("Geometry input file not found ");
        }
        if (parameters.meshSource != input::MeshSource::Geometry) {
            throw std::logic_error("Illegal parameter for mesh source type");
        }
        // The base class is used here only to read the drawing; the mesher that generates the mesh
        // is created later in meshGeometry.
        MesherBaseclass reader;
        reader.importDxf(geometryPath);
        geometry = reader.geometry();
    } else if (parameters.geometryFormatType == input::GeometryFormatType::PredefinedGeom) {
        geometry = buildPredefinedGeometry(parameters.predefinedGeometryName,
                                           parameters.getPredefinedGeometryParameters());
        // Written on every call, even if the mesh is afterwards taken from the previous step or
        // the cache.
        exportGeometryDxf(geometry, config_.outputDirectory / geometryDxfFileName);
    }
    // For any other format the geometry is still empty here; callers recognise this by its missing
    // vertices and skip the step key and the cache lookup.
    return geometry;
}

void GeometryMesherDiscretizationFactory::meshGeometry(const GeometryDefinition& geometry,
                                                       const input::MeshParameters& parameters,
                                                       MeshRefinementDefinition& refinement)
{
    namespace fs = boost::filesystem;
    const fs::path geometryPath(parameters.meshPath);
    // A maxSize of 0 switches the cache off. Refinement iterations skip the lookup, because their
    // mesh depends on refinement data that is not in the cache key. On a hit lookupCache has
    // already filled meshDefinition_, and no mesher is created.
    if (!geometry.vertices.empty() && config_.maxSize > 0 && refinement.refinementIterations == 0 &&
        lookupCache(geometry, parameters)) {
        return;
    }

    auto mesher = createMesher(parameters.meshTool);
    if (parameters.geometryFormatType == input::GeometryFormatType::Dxf) {
        // The mesher reads the drawing itself; for this format the geometry passed in serves only
        // the cache.
        mesher->importDxf(geometryPath);
    } else if (parameters.geometryFormatType == input::GeometryFormatType::PredefinedGeom) {
        mesher->setGeometry(geometry);
    }
    // The geometry has to be imported or set before it is built, and the refinement definition has
    // to be in place before runMesher is called.
    mesher->buildGeometry();
    mesher->setRefinementDefinition(refinement);
    // the sizes as the mesher takes them, in the geometry's unit
    log("meshing with " + parameters.meshTool + ": hmin " + MeshCache::formatSize(parameters.hmin) + ", hmax " +
        MeshCache::formatSize(parameters.hmax) + " (" + parameters.meshLengthUnit + ")");
    {
        std::string geometryText;
        // The lock covers only the mesher run and is released before the cache is written. The
        // timing starts after the lock is taken, so waiting for another thread's mesher is not
        // counted as meshing time.
        std::lock_guard<std::mutex> lock(mesherMutex);
        const phase::Scope timing(phase::MesherCall);
        meshDefinition_ = runMesher(*mesher, parameters.meshTool, geometryText, parameters);
    }
    if (parameters.meshTool == "bamg") {
        // Copies the text from the mesher's refinement definition back into the caller's, which
        // outlives the mesher; for other tools this step leaves the caller's text alone.
        refinement.mesherText = mesher->refinementDefinition().mesherText;
    }

    if (config_.maxSize > 0 && !refinement.refinedStep) {
        insertCache(geometry, parameters);
    }
}

bool GeometryMesherDiscretizationFactory::lookupCache(const GeometryDefinition& geometry,
                                                      const input::MeshParameters& parameters)
{
    // The cache only saves time: whatever goes wrong with it, the mesh is made anew.
    const phase::Scope timing(phase::MeshCacheLookup);
    // Any standard exception inside counts as a miss, so a damaged or locked cache file costs a
    // new mesher run but does not stop the simulation.
    try {
        MeshCache cache;
        cache.setMaxSize(config_.maxSize);
        cache.setMinEntries(config_.minEntries);
        cache.setMaxEntries(config_.maxEntries);
        boost::system::error_code error;
        // A cache file that does not exist yet is an ordinary miss without a log message.
        // insertCache has no such test and opens the path directly.
        if (!boost::filesystem::is_regular_file(config_.meshCachePath, error)) {
            return false;
        }
        cache.open(config_.meshCachePath);
        // Read into a local definition first, so that a miss or an exception leaves
        // meshDefinition_ as it was.
        MeshDefinition cached;
        if (!cache.lookup(makeKey(geometry, parameters), cached)) {
            return false;
        }
        meshDefinition_ = std::move(cached);
        return true;
    } catch (const std::exception& e) {
        log(std::string("mesh cache lookup failed, meshing anew: ") + e.what());
        return false;
    }
}

void GeometryMesherDiscretizationFactory::insertCache(const GeometryDefinition& geometry,
                                                      const input::MeshParameters& parameters) const
{
    const phase::Scope timing(phase::MeshCacheInsert);
    try {
        MeshCache cache;
        cache.setMaxSize(config_.maxSize);
        cache.setMinEntries(config_.minEntries);
        cache.setMaxEntries(config_.maxEntries);
        cache.open(config_.meshCachePath);
        cache.insert(makeKey(geometry, parameters), meshDefinition_);
    } catch (const std::exception& e) {
        // the mesh just made is used either way
        log(std::string("mesh cache insert failed: ") + e.what());
    }
}

std::shared_ptr<fem::Mesh> GeometryMesherDiscretizationFactory::bindMesh(const std::string& name,
                                                                         fem::MeshIdentifier identifier,
                                                                         const input::MeshParameters& parameters,
                                                                         fem::ConditionMap& conditions)
{
    // A new binder is made for each call from the current meshDefinition_, which is not used up:
    // generateMeshes calls this twice on the same definition, and the two meshes differ by name,
    // identifier and the electrode's own parameters.
    GeometryMeshBinder binder(meshDefinition_, conditions);
    return binder.createMesh(name, identifier, parameters);
}

} // namespace meshing
