/*
 * Collects the lines, points and blocks of a DXF drawing while dime walks through its entities.
 * visitEntity gets each entity with the current transformation, maps the coordinates into the
 * drawing plane and files the result under currentBlock, which a block entity sets and ENDBLK puts
 * back to -1, so the outcome depends on the order of traversal. Line ends go through
 * findOrAddPoint, so segments that meet refer to the same point number. Two spatial indexes beside
 * the public vectors keep these tolerance searches short.
 */
#include "meshing/dxf/GeometryModel.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <dime/Base.h>
#include <dime/State.h>
#include <dime/entities/Block.h>
#include <dime/entities/Entity.h>
#include <dime/entities/Line.h>
#include <dime/entities/Point.h>

#include "meshing/geometry/EpsilonDifference.h"
#include "meshing/geometry/GeometryTypes.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace meshing {

namespace {

// Far above any real layout; only an exploding hostile drawing gets there.
constexpr long kMaxVisitedEntities = 1'000'000;
constexpr double kSnapLimit = 2.220446049250313e-14;
constexpr double kSameLimit = 1000.0;

// Rounding residue of a transformation, such as 1e-17, becomes an exact 0.0. The search box of
// tolerance() shrinks with the value, so near zero such a residue would not be matched with a true
// zero.
double snap(double value) { return std::fabs(value) < kSnapLimit ? 0.0 : value; }

// Half width of a box that holds every value within the point tolerance of v.
double tolerance(double v)
{
    // The width grows with the value: at v = 1000 it is about 2.2e-10. The small addend keeps the
    // box from having no width at v = 0, and the factor 1.001 makes it slightly too wide, which is
    // harmless because the callers test each hit again with withinEpsilons.
    return std::fabs(v) * (kSameLimit * std::numeric_limits<double>::epsilon()) * 1.001 +
           4.0 * std::numeric_limits<double>::min();
}

void transform(const dimeState* state, const dimeVec3f& in, double& x, double& y)
{
    // The point is multiplied as a homogeneous column vector and divided by w. The resulting z is
    // dropped, but in.z still contributes to x and y when the matrix tilts the entity.
    const dimeMatrix& m = state->getMatrix();
    const double p[4] = {in.x, in.y, in.z, 1.0};
    auto row = [&](int r) { return m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3] * p[3]; };
    const double w = row(3);
    x = snap(row(0) / w);
    y = snap(row(1) / w);
}

} // namespace

// The number in each entry is a position in GeometryModel's points or pointEntities. Those vectors
// may therefore only grow at the end while the model is in use; removing or reordering elements
// would leave the entries pointing at the wrong ones.
struct GeometryModel::Index {
    using Entry = std::pair<GeoPoint, int>;
    using Box = bg::model::box<GeoPoint>;
    bgi::rtree<Entry, bgi::rstar<16, 4>> points;
    bgi::rtree<Entry, bgi::rstar<16, 4>> pointEntities;

    static Box around(double x, double y)
    {
        return Box(GeoPoint(x - tolerance(x), y - tolerance(y)), GeoPoint(x + tolerance(x), y + tolerance(y)));
    }
};

GeometryModel::GeometryModel() : index_(std::make_unique<Index>()) {}

// Defined here because destroying the unique_ptr needs the complete Index type, which the header
// only declares.
GeometryModel::~GeometryModel() = default;

// The first stored point (in order) whose x and y are within the tolerance.
int GeometryModel::findOrAddPoint(double x, double y)
{
    // Coordinates that are not finite are neither searched for nor indexed, so each such end gets
    // a point number of its own.
    if (std::isfinite(x) && std::isfinite(y)) {
        std::vector<Index::Entry> hits;
        index_->points.query(bgi::intersects(Index::around(x, y)), std::back_inserter(hits));
        // The tree returns hits in no promised order, so the lowest matching number is picked
        // explicitly: if points 7 and 3 both match, the result is 3.
        int best = -1;
        for (const auto& hit : hits) {
            const auto& p = points[hit.second];
            if ((best < 0 || hit.second < best) && withinEpsilons(p.first, x, kSameLimit) &&
                withinEpsilons(p.second, y, kSameLimit)) {
                best = hit.second;
            }
        }
        if (best >= 0) {
            return best;
        }
    }
    const int id = static_cast<int>(points.size());
    points.emplace_back(x, y);
    if (std::isfinite(x) && std::isfinite(y)) {
        index_->points.insert(Index::Entry(GeoPoint(x, y), id));
    }
    return id;
}

void GeometryModel::addPointEntity(double x, double y)
{
    if (std::isfinite(x) && std::isfinite(y)) {
        std::vector<Index::Entry> hits;
        index_->pointEntities.query(bgi::intersects(Index::around(x, y)), std::back_inserter(hits));
        for (const auto& hit : hits) {
            const auto& [px, py, block] = pointEntities[hit.second];
            // Points are duplicates only within one block; the same position in another block, or
            // outside any block, stays as a separate entry.
            if (block == currentBlock && withinEpsilons(px, x, kSameLimit) && withinEpsilons(py, y, kSameLimit)) {
                return;
            }
        }
        index_->pointEntities.insert(Index::Entry(GeoPoint(x, y), static_cast<int>(pointEntities.size())));
    }
    pointEntities.emplace_back(x, y, currentBlock);
}

bool GeometryModel::visitEntity(const dimeState* state, dimeEntity* entity, void* userdata)
{
    auto& model = *static_cast<GeometryModel*>(userdata);
    // The entity after the limit, number 1,000,001, ends the traversal. What was collected until
    // then stays in the model, so tooLarge() has to be checked before the data is used.
    if (++model.visited_ > kMaxVisitedEntities) {
        model.tooLarge_ = true;
        return false;
    }
    const int type = entity->typeId();
    const char* name = entity->getEntityName();
    // A text may arrive with its own type or as an unknown entity named TEXT. Both are counted in
    // slot 1, and testing this first keeps the typed one out of the "other" slot.
    const bool isText = type == dimeBase::dimeTextType ||
                        (type == dimeBase::dimeUnknownEntityType && name != nullptr && std::strcmp(name, "TEXT") == 0);
    if (isText) {
        model.unsupported = true;
        ++model.unsupportedCounts[1];
    } else if (type != dimeBase::dimeUnknownEntityType && type != dimeBase::dimeLineType &&
               type != dimeBase::dimePointType && type != dimeBase::dimeBlockType) {
        model.unsupported = true;
        switch (type) {
        case dimeBase::dimePolylineType: ++model.unsupportedCounts[0]; break;
        case dimeBase::dimeCircleType: ++model.unsupportedCounts[2]; break;
        case dimeBase::dimeArcType: ++model.unsupportedCounts[3]; break;
        case dimeBase::dimeLWPolylineType: ++model.unsupportedCounts[4]; break;
        case dimeBase::dimeEllipseType: ++model.unsupportedCounts[5]; break;
        case dimeBase::dimeSplineType: ++model.unsupportedCounts[6]; break;
        default: ++model.unsupportedCounts[7]; break;
        }
    }

    if (type == dimeBase::dimeBlockType) {
        const char* blockName = static_cast<dimeBlock*>(entity)->getName();
        // A missing name is stored as an empty string, so that every block entity still adds one
        // element and currentBlock remains a valid position in blockNames.
        model.blockNames.emplace_back(blockName != nullptr ? blockName : "");
        model.currentBlock = static_cast<int>(model.blockNames.size()) - 1;
    } else if (type == dimeBase::dimeLineType) {
        const auto* line = static_cast<dimeLine*>(entity);
        double x0, y0, x1, y1;
        transform(state, line->getCoords(0), x0, y0);
        transform(state, line->getCoords(1), x1, y1);
        // A line whose ends lie within the tolerance of each other gets the same number twice and
        // is still stored as a segment.
        const int first = model.findOrAddPoint(x0, y0);
        const int second = model.findOrAddPoint(x1, y1);
        model.segments.push_back({first, second, model.currentBlock});
    } else if (type == dimeBase::dimePointType) {
        double x, y;
        transform(state, static_cast<dimePoint*>(entity)->getCoords(), x, y);
        model.addPointEntity(x, y);
    } else if (type == dimeBase::dimeUnknownEntityType && name != nullptr && std::strcmp(name, "ENDBLK") == 0) {
        model.currentBlock = -1;
    }
    return true;
}

} // namespace meshing
