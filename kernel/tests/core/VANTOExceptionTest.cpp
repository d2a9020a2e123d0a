/*
 * Checks how the text of a VANTOException is made from the data attached to it. The attached kind
 * selects the wording, and points, counts, a line number or a file name fill in the details. Data
 * is added with operator<< and may come in several steps, so what() has to reflect what is
 * attached at the time of the call.
 */
#include <gtest/gtest.h>

#include <boost/exception/errinfo_file_name.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "core/VANTOException.h"

namespace {

TEST(VANTOException, WhatFollowsTheAttachedKind)
{
    // The number is the value of the enumerator. Kind 19 has no wording of its own and gives the
    // class name, the same text as an exception without a kind.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "File not found"},   {2, "Invald input file"},
        {3, "Norm is infinite"}, {4, "Can't complete polygon"},
        {5, "Duplicate lines"},  {6, "geometry error: the file cannot be opened as a drawing"},
        {19, "VANTOException"},  {23, "No unique edge found for surrounding polygon"},
        {24, "geometry error: a polygon has no edge apart from the outer polygon"},
    };
    for (const auto& [kind, text] : cases) {
        VANTOException e;
        e << VANTOExceptionTypeInfo(static_cast<VANTOExceptionType>(kind));
        EXPECT_EQ(text, e.what()) << "kind " << kind;
    }
    EXPECT_STREQ("VANTOException", VANTOException().what());
}

// The geometry faults without a text of their own tell what is wrong, where, and in which drawing.
TEST(VANTOException, GeometryFaultsSayWhatAndWhere)
{
    // The file name is optional: with it the text says "in the drawing", without it, as in the
    // next cases, that part is left out. Whole numbers print without decimals, so -2 stays "-2".
    VANTOException crossing;
    crossing << VANTOExceptionTypeInfo(static_cast<VANTOExceptionType>(11)) << VANTOExceptionPoint1X(1.5)
             << VANTOExceptionPoint1Y(-2) << boost::errinfo_file_name("cell.dxf");
    EXPECT_STREQ("geometry error in the drawing \"cell.dxf\": two edges cross at (1.5, -2)", crossing.what());

    VANTOException onEdge;
    // Point 1 is the vertex, points 2 and 3 are the ends of the edge it lies on.
    onEdge << VANTOExceptionTypeInfo(static_cast<VANTOExceptionType>(18)) << VANTOExceptionPoint1X(1)
           << VANTOExceptionPoint1Y(0) << VANTOExceptionPoint2X(0) << VANTOExceptionPoint2Y(0)
           << VANTOExceptionPoint3X(2) << VANTOExceptionPoint3Y(0);
    EXPECT_STREQ("geometry error: the vertex (1, 0) lies on the edge from (0, 0) to (2, 0)", onEdge.what());

    VANTOException entities;
    // Counts of zero are left out of the text: of the eight attached here, just the circles and
    // arcs appear.
    entities << VANTOExceptionTypeInfo(static_cast<VANTOExceptionType>(9)) << VANTOExceptionUnsuppPolylines(0)
             << VANTOExceptionUnsuppTexts(0) << VANTOExceptionUnsuppCircles(2) << VANTOExceptionUnsuppArcs(1)
             << VANTOExceptionUnsuppLWPolylines(0) << VANTOExceptionUnsuppEllipses(0)
             << VANTOExceptionUnsuppSplines(0) << VANTOExceptionUnsuppOther(0);
    EXPECT_STREQ("geometry error: the drawing holds entities that are not read (2 circles, 1 arcs; only lines and "
                 "points are read)",
                 entities.what());

    VANTOException reader;
    reader << VANTOExceptionTypeInfo(static_cast<VANTOExceptionType>(7)) << VANTOExceptionInt1(9);
    EXPECT_STREQ("geometry error: the DXF reader failed at line 9", reader.what());
}

TEST(VANTOException, KindAttachedLaterChangesTheTextAndSurvivesTheThrow)
{
    VANTOException e;
    e << VANTOExceptionString("detail");
    // This first call matters: a text stored now and reused later would still read
    // "VANTOException" after the kind is attached.
    EXPECT_STREQ("VANTOException", e.what());
    e << VANTOExceptionTypeInfo(DuplicateLines) << VANTOExceptionPoint1X(1.5);
    try {
        boost::throw_exception(e);
    } catch (const std::exception& caught) {
        EXPECT_STREQ("Duplicate lines", caught.what());
        // boost::throw_exception throws a type derived from the one passed in, so the handler for
        // std::exception can still reach the VANTOException and its data.
        const auto* asVanto = dynamic_cast<const VANTOException*>(&caught);
        ASSERT_NE(nullptr, asVanto);
        // get_error_info returns a null pointer when the item is not attached, so the pointer is
        // asserted before it is read.
        ASSERT_NE(nullptr, boost::get_error_info<VANTOExceptionPoint1X>(*asVanto));
        EXPECT_EQ(1.5, *boost::get_error_info<VANTOExceptionPoint1X>(*asVanto));
        EXPECT_EQ("detail", *boost::get_error_info<VANTOExceptionString>(*asVanto));
    }
}

} // namespace
