#pragma once

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class dimeEntity;
class dimeState;

namespace meshing {

// The drawing collected during one DXF import.
class GeometryModel {
public:
    GeometryModel();
    ~GeometryModel();
    GeometryModel(const GeometryModel&) = delete;
    GeometryModel& operator=(const GeometryModel&) = delete;

    // Traversal callback of the DXF library; userdata is the model.
    static bool visitEntity(const dimeState* state, dimeEntity* entity, void* userdata);

    // True when the traversal was stopped because the drawing expands to
    // more entities than any real layout holds.
    bool tooLarge() const { return tooLarge_; }

    std::vector<std::string> blockNames;
    int currentBlock = -1;
    std::vector<std::pair<double, double>> points;
    std::vector<std::array<int, 3>> segments; // first point, second point, block
    std::vector<std::tuple<double, double, int>> pointEntities;
    bool unsupported = false;
    // polylines, texts, circles, arcs, lightweight polylines, ellipses, splines, other
    std::array<int, 8> unsupportedCounts{};

private:
    int findOrAddPoint(double x, double y);
    void addPointEntity(double x, double y);

    struct Index;
    std::unique_ptr<Index> index_;
    long visited_ = 0;
    bool tooLarge_ = false;
};

} // namespace meshing
