/*
 * Writes a geometry as a DXF drawing through the dime library. Edge groups of type 0 and named
 * vertices become blocks, each placed in the drawing by one insert entity, while lines without
 * such a group go straight into the entities section. The model is built in dependency order:
 * blocks, then the layer table, then the entities that refer to both. The whole export runs under
 * one mutex shared through dimeMutex().
 */
#include "meshing/dxf/GeometryDxfExport.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include <dime/Model.h>
#include <dime/Output.h>
#include <dime/entities/Block.h>
#include <dime/entities/Insert.h>
#include <dime/entities/Line.h>
#include <dime/entities/Point.h>
#include <dime/records/Record.h>
#include <dime/sections/BlocksSection.h>
#include <dime/sections/EntitiesSection.h>
#include <dime/sections/TablesSection.h>
#include <dime/tables/LayerTable.h>
#include <dime/tables/Table.h>

#include "core/FileSystemHelpers.h"
#include "meshing/geometry/GeometryError.h"

namespace meshing {

// Group code 5 holds the entity handle as hexadecimal text, so handle 255 is written as "ff". A
// record that could not be created is reported on stderr only, and the export goes on.
void assignEntityHandle(dimeEntity* entity, dimeModel& model)
{
    const int handle = model.getUniqueHandle();
    char text[32];
    std::snprintf(text, sizeof(text), "%x", handle);
    dimeParam param;
    param.string_data = text;
    entity->setRecord(5, param);
    if (entity->findRecord(5) == nullptr) {
        std::fprintf(stderr, "Could not create record for group code: %d\n", 5);
    }
}

std::mutex& dimeMutex()
{
    // A function-local static is initialised on first use, and the language makes that
    // initialisation thread-safe.
    static std::mutex mutex;
    return mutex;
}

void exportGeometryDxf(const GeometryDefinition& geometry, const boost::filesystem::path& path)
{
    // The mutex is not recursive, so a caller must not hold it already.
    const std::lock_guard lock(dimeMutex());
    // Written beside and renamed into place: a link planted at the path is replaced, not followed,
    // and a failure names the file and the system's cause and leaves no partial drawing.
    OutputFile drawing(path);
    std::FILE* file = drawing.file();

    // Declared outside the inner scope so that the result outlives the dime objects, which are
    // destroyed before commit() is called.
    bool written = false;
    {
        dimeModel model;

        dimeBlocksSection* blocks = nullptr;
        std::map<std::string, dimeBlock*> blockIndex;
        std::map<int, std::string> groupOfEdge;
        // Uses the blocks section, so that section must exist before the first call. The block
        // takes its name from the string that model.addBlock returns.
        auto addBlock = [&](const std::string& name) {
            auto* block = new dimeBlock(nullptr);
            block->setName(model.addBlock(name.c_str(), block));
            blocks->insertBlock(block);
            blockIndex[name] = block;
        };
        if (!geometry.groups.empty() || !geometry.namedVertices.empty()) {
            blocks = new dimeBlocksSection();
            model.insertSection(blocks);
            for (const auto& group : geometry.groups) {
                // Edges of groups of another type get no entry in groupOfEdge and are later
                // written as plain lines.
                if (group.type != 0) {
                    continue;
                }
                addBlock(group.name);
                for (int edge : group.edges) {
                    // Keyed by edge id, not by position. An edge listed in two groups ends up in
                    // the later one, so its line is drawn once.
                    groupOfEdge[edge] = group.name;
                }
            }
        }

        auto* tables = new dimeTablesSection();
        auto* layerTable = new dimeTable(nullptr);
        auto* layer = new dimeLayerTable();
        layer->setLayerName("0", nullptr);
        dimeParam lineType;
        lineType.string_data = "CONTINUOUS";
        layer->setRecord(6, lineType);
        dimeParam flags;
        flags.int16_data = 64;
        layer->setRecord(70, flags);
        layer->setColorNumber(7);
        layerTable->insertTableEntry(layer);
        tables->insertTable(layerTable);
        model.insertSection(tables);
        // The layer has to be registered with the model before getLayer can find it by name. The
        // points and lines below are all put on this layer.
        layer->registerLayer(&model);
        const dimeLayer* layerZero = model.getLayer("0");

        auto* entities = new dimeEntitiesSection();
        model.insertSection(entities);

        if (!geometry.namedVertices.empty()) {
            std::set<std::string> pointBlocks;
            // A vertex "A" of type 1 goes into the block "Inside_Subdomain_A"; for other types the
            // name is used unchanged.
            auto blockNameOf = [](const GeometryDefinition::NamedVertexDef& v) {
                return v.type == 1 ? "Inside_Subdomain_" + v.name : v.name;
            };
            for (const auto& vertex : geometry.namedVertices) {
                // Collecting the names in a set first gives vertices that share a name one common
                // block.
                pointBlocks.insert(blockNameOf(vertex));
            }
            for (const auto& name : pointBlocks) {
                addBlock(name);
            }
            for (const auto& vertex : geometry.namedVertices) {
                auto* point = new dimePoint();
                point->setCoords(dimeVec3f(vertex.x, vertex.y, vertex.z));
                point->setExtrusionDir(dimeVec3f(0, 0, 1));
                point->setThickness(0);
                assignEntityHandle(point, model);
                blockIndex[blockNameOf(vertex)]->insertEntity(point);
                point->setLayer(layerZero);
            }
        }

        for (const auto& edge : geometry.edges) {
            // Only straight edges with two nodes become lines; edges with any other node count are
            // left out of the drawing.
            if (edge.nodes.size() != 2) {
                continue;
            }
            // Edge nodes are positions in geometry.vertices, and the caller must supply them
            // within that list.
            const auto& a = geometry.vertices[edge.nodes[0]];
            const auto& b = geometry.vertices[edge.nodes[1]];
            auto* line = new dimeLine();
            line->setCoords(0, dimeVec3f(a.x, a.y, a.z));
            line->setCoords(1, dimeVec3f(b.x, b.y, b.z));
            assignEntityHandle(line, model);
            const auto group = groupOfEdge.find(edge.id);
            if (blocks != nullptr && group != groupOfEdge.end()) {
                blockIndex[group->second]->insertEntity(line);
            } else {
                entities->insertEntity(line);
            }
            line->setLayer(layerZero);
        }

        if (blocks != nullptr) {
            // The contents of a DXF block show up only where an insert refers to it, so each
            // indexed block gets one.
            for (const auto& [name, block] : blockIndex) {
                auto* insert = new dimeInsert();
                insert->setBlock(block);
                entities->insertEntity(insert);
            }
        }

        dimeOutput output;
        // The model is written only if the output accepted the file handle; either refusal leaves
        // the flag false.
        written = output.setFileHandle(file) && model.write(&output);
    }
    drawing.commit();
    if (!written)
        throw std::runtime_error("unable to write file " + path.string() + " (the drawing library refused it)");
}

} // namespace meshing
