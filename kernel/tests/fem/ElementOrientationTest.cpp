/*
 * Passes triangles, quadrilaterals and a line to orientElementCounterClockwise and compares the
 * node order afterwards. The element is changed in place, and reordering means reversing the whole
 * node list, so the first node changes as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fem/EleLine2.h"
#include "fem/EleQuad4.h"
#include "fem/EleTri3.h"
#include "fem/ElementOrientation.h"
#include "fem/Node.h"

namespace {

// Returns node indices instead of pointers, so that a failed comparison prints readable numbers.
std::vector<std::int32_t> indicesOf(const fem::Element& element)
{
    std::vector<std::int32_t> out;
    for (const fem::Node* node : element.getNodes())
        out.push_back(node->getIndex());
    return out;
}

TEST(ElementOrientation, ReversesClockwiseElementsOnly)
{
    // Node i at index i; 0..3 form the unit square, 4 makes a reflex corner.
    std::vector<std::unique_ptr<fem::Node>> n;
    const double xy[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.2, 0.2}};
    for (int i = 0; i < 5; ++i)
        n.push_back(std::make_unique<fem::Node>(i, xy[i][0], xy[i][1], 0.0));
    using L = std::vector<std::int32_t>;
    struct Case {
        std::unique_ptr<fem::Element> element;
        L expected;
    };
    // The reflex quadrilateral 0, 1, 4, 3 has a signed area of +0.2, so it runs counter-clockwise
    // as a whole and is reversed nevertheless. The line has no orientation to correct and keeps
    // its order 1, 0.
    Case cases[] = {
        {std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{n[0].get(), n[1].get(), n[3].get()}), L{0, 1, 3}},
        {std::make_unique<fem::EleTri3>(2, std::vector<fem::Node*>{n[0].get(), n[3].get(), n[1].get()}), L{1, 3, 0}},
        {std::make_unique<fem::EleQuad4>(2, std::vector<fem::Node*>{n[0].get(), n[1].get(), n[2].get(), n[3].get()}),
         L{0, 1, 2, 3}},
        {std::make_unique<fem::EleQuad4>(2, std::vector<fem::Node*>{n[0].get(), n[3].get(), n[2].get(), n[1].get()}),
         L{1, 2, 3, 0}},
        // One reflex corner: reversed whatever the direction.
        {std::make_unique<fem::EleQuad4>(2, std::vector<fem::Node*>{n[0].get(), n[1].get(), n[4].get(), n[3].get()}),
         L{3, 4, 1, 0}},
        {std::make_unique<fem::EleLine2>(2, std::vector<fem::Node*>{n[1].get(), n[0].get()}), L{1, 0}},
    };
    for (auto& c : cases) {
        fem::orientElementCounterClockwise(*c.element);
        EXPECT_EQ(indicesOf(*c.element), c.expected);
    }
}

} // namespace
