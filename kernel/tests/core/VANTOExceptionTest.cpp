#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "core/VANTOException.h"

namespace {

TEST(VANTOException, WhatFollowsTheAttachedKind)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "File not found"},   {2, "Invald input file"},
        {3, "Norm is infinite"}, {4, "Can't complete polygon"},
        {5, "Duplicate lines"},  {6, "VANTOException"},
        {19, "VANTOException"},  {23, "No unique edge found for surrounding polygon"},
        {24, "VANTOException"},
    };
    for (const auto& [kind, text] : cases) {
        VANTOException e;
        e << VANTOExceptionTypeInfo(static_cast<VANTOExceptionType>(kind));
        EXPECT_EQ(text, e.what()) << "kind " << kind;
    }
    EXPECT_STREQ("VANTOException", VANTOException().what());
}

TEST(VANTOException, KindAttachedLaterChangesTheTextAndSurvivesTheThrow)
{
    VANTOException e;
    e << VANTOExceptionString("detail");
    EXPECT_STREQ("VANTOException", e.what());
    e << VANTOExceptionTypeInfo(DuplicateLines) << VANTOExceptionPoint1X(1.5);
    try {
        boost::throw_exception(e);
    } catch (const std::exception& caught) {
        EXPECT_STREQ("Duplicate lines", caught.what());
        const auto* asVanto = dynamic_cast<const VANTOException*>(&caught);
        ASSERT_NE(nullptr, asVanto);
        ASSERT_NE(nullptr, boost::get_error_info<VANTOExceptionPoint1X>(*asVanto));
        EXPECT_EQ(1.5, *boost::get_error_info<VANTOExceptionPoint1X>(*asVanto));
        EXPECT_EQ("detail", *boost::get_error_info<VANTOExceptionString>(*asVanto));
    }
}

} // namespace
