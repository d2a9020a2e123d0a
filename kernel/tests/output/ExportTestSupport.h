/*
 * Shared fixtures for the export tests: log capture, a temporary directory per test, small meshes
 * and ready-made result containers. The meshes own their nodes and elements refer to them by raw
 * pointer, so nodes are added first, then picked by index, then handed to the elements. Value
 * counts given to container have to fit the mesh chosen by the test.
 */
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "core/logging/LogService.h"
#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleQuad8.h"
#include "fem/EleTri3.h"
#include "fem/Mesh.h"
#include "fem/Node.h"
#include "storage/Container.h"

namespace testsupport {

namespace fs = boost::filesystem;

// One log file per test process; tests read the lines written since a mark.
class LogCapture {
public:
    // Remembers how many lines the log holds now, so the object must be created before the action
    // whose messages are wanted.
    LogCapture() : mark(lines().size()) {}
    std::vector<std::string> newMessages() const
    {
        std::vector<std::string> all = lines();
        std::vector<std::string> out;
        for (std::size_t k = mark; k < all.size(); ++k) {
            // Drops the logger's prefix up to the first "]: ", three characters long, and keeps a
            // line without that mark whole. A message with line breaks would come back as several
            // entries.
            const auto pos = all[k].find("]: ");
            out.push_back(pos == std::string::npos ? all[k] : all[k].substr(pos + 3));
        }
        return out;
    }

private:
    static const fs::path& logFile()
    {
        // The static initializer runs once per process and redirects the log service on first use.
        // The random part of the name keeps test processes running at the same time apart.
        static const fs::path file = [] {
            fs::path f = fs::temp_directory_path() / fs::unique_path("vanto-output-log-%%%%-%%%%.log");
            logging::LogService::setLogFile(f);
            return f;
        }();
        return file;
    }
    static std::vector<std::string> lines()
    {
        // A log file that cannot be opened yet yields no lines, which gives a mark of 0.
        std::ifstream in(logFile().string());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    std::size_t mark;
};

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / fs::unique_path("vanto-export-%%%%-%%%%");
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal here instead of throwing, so cleanup
        // cannot fail a test, even one that already removed the directory.
        boost::system::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

inline std::string readFile(const fs::path& path)
{
    // Binary mode keeps the bytes unchanged, which size and layout checks rely on. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void addNodes(fem::Mesh& mesh, const std::vector<std::array<double, 3>>& coordinates)
{
    // The node id is the current node count, so ids equal positions and continue when nodes are
    // added to a mesh that already has some.
    for (const auto& c : coordinates)
        mesh.getNodes().push_back(
            std::make_unique<fem::Node>(static_cast<int32_t>(mesh.getNodes().size()), c[0], c[1], c[2]));
}

// The returned pointers are borrowed from the mesh and valid only while it keeps these nodes; the
// indices must exist.
inline std::vector<fem::Node*> nodesAt(fem::Mesh& mesh, const std::vector<int>& indices)
{
    std::vector<fem::Node*> out;
    for (int k : indices)
        out.push_back(mesh.getNodes()[k].get());
    return out;
}

// Unit square split into two triangles, four nodes.
inline std::shared_ptr<fem::Mesh> twoTriangleMesh(const std::string& name, fem::MeshIdentifier id)
{
    auto mesh = std::make_shared<fem::Mesh>(name, id);
    addNodes(*mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Both triangles share the diagonal between nodes 0 and 2. Point results need four values here
    // and cell results two.
    mesh->getElements().push_back(std::make_unique<fem::EleTri3>(2, nodesAt(*mesh, {0, 1, 2})));
    mesh->getElements().push_back(std::make_unique<fem::EleTri3>(2, nodesAt(*mesh, {0, 2, 3})));
    return mesh;
}

// Three nodes, one triangle.
inline std::shared_ptr<fem::Mesh> oneTriangleMesh(const std::string& name, fem::MeshIdentifier id)
{
    auto mesh = std::make_shared<fem::Mesh>(name, id);
    // 0.1 has no exact binary form, so a detour through single precision would show up when the
    // coordinates are compared.
    addNodes(*mesh, {{0, 0, 0}, {0.1, 0, 0}, {0, 2.5, 0.5}});
    mesh->getElements().push_back(std::make_unique<fem::EleTri3>(2, nodesAt(*mesh, {0, 1, 2})));
    return mesh;
}

// An element of a type no file format knows.
class OddElement : public fem::ElementWithNodes<3> {
public:
    // The cast makes a type value that the VTK translation rejects, while the three nodes
    // themselves are ordinary ones.
    explicit OddElement(const std::vector<fem::Node*>& nodes)
        : fem::ElementWithNodes<3>(2, nodes, static_cast<fem::EleType>(9), 2)
    {
    }
    double getShapeFunction(unsigned, const fem::LocalPoint&) const override { return 0; }
    double getShapeFunctionDerivativeR(unsigned, const fem::LocalPoint&) const override { return 0; }
    double getShapeFunctionDerivativeS(unsigned, const fem::LocalPoint&) const override { return 0; }
    double getShapeFunctionDerivativeT(unsigned, const fem::LocalPoint&) const override { return 0; }
    void getShapeFunctionGradient2D(unsigned, const fem::LocalPoint&, Eigen::Vector2d&) const override {}
    void getShapeFunctionGradient(unsigned, const fem::LocalPoint&, Eigen::VectorXd&) const override {}
};

// Type 1 sets solution quantity 1, type 2 sets characterization quantity 16, and another type
// leaves both at 0. Only fieldValues is filled; a test that needs global numbers sets values
// itself.
inline std::shared_ptr<storage::Container> container(const std::string& name, int32_t quantityType,
                                                     int32_t meshDataType, int32_t meshId, double time,
                                                     std::vector<double> fieldValues, uint32_t iteration = 0)
{
    auto c = std::make_shared<storage::Container>(
        name, storage::QuantityIdentifier(quantityType, quantityType == 1 ? 1 : 0, quantityType == 2 ? 16 : 0),
        meshDataType, meshId, 1);
    c->timeStep = time;
    c->iteration = iteration;
    c->fieldValues = std::move(fieldValues);
    return c;
}

} // namespace testsupport
