/*
 * Checks how makeExceptionInfo turns a caught exception into a plain record, with and without an
 * attached kind and source location.
 */
#include <gtest/gtest.h>

#include <boost/throw_exception.hpp>

#include "core/VANTOException.h"
#include "info/ExceptionInfo.h"

namespace {

TEST(MakeExceptionInfo, WithoutSourceLocationKeepsTextsEmptyAndLineZero)
{
    try {
        boost::throw_exception(VANTOException() << VANTOExceptionTypeInfo(NoUniqueSurroundingEdge));
    } catch (const VANTOException& e) {
        ExceptionInfo info;
        makeExceptionInfo(e, info);
        EXPECT_EQ("No unique edge found for surrounding polygon", info.what);
        EXPECT_EQ(23, info.exceptionType);
        EXPECT_EQ("", info.throwFile);
        EXPECT_EQ("", info.throwFunction);
        EXPECT_EQ(0, info.throwLine);
    }
}

TEST(MakeExceptionInfo, TakesARecordedLocationAndZeroForNoKind)
{
    try {
        // The macro records file, function and line. Only the file name is searched for, since the
        // path before it depends on the build.
        BOOST_THROW_EXCEPTION(VANTOException());
    } catch (const VANTOException& e) {
        ExceptionInfo info;
        makeExceptionInfo(e, info);
        EXPECT_EQ("VANTOException", info.what);
        EXPECT_EQ(0, info.exceptionType);
        EXPECT_NE(std::string::npos, info.throwFile.find("ExceptionInfoTest.cpp"));
        EXPECT_FALSE(info.throwFunction.empty());
        EXPECT_GT(info.throwLine, 0);
    }
}

} // namespace
