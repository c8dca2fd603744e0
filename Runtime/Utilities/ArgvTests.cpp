#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class ArgvTests : public ::testing::Test
    {
    protected:
        void TearDown() override { InitializeArguments(0, nullptr); }
    };
}

TEST_F(ArgvTests, HasArgumentMatchesDashAndNameCaseInsensitively)
{
    const char* argv[] = { "player", "-BATCHMODE", "--nographics", "headless", "-debugallocator" };
    InitializeArguments(5, argv);
    struct Case { const char* name; bool expected; };
    const Case cases[] = {
        { "batchmode", true },
        { "BatchMode", true },
        { "nographics", false }, // only "--nographics" is present
        { "headless", false },   // present without the dash
        { "debugallocator", true },
        { "debugalloc", false },
        { "player", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasArgument(c.name), c.expected) << c.name;
}

TEST_F(ArgvTests, FirstValueFollowsTheOption)
{
    const char* argv[] = { "player", "-debugallocator", "1", "-logFile", "-5", "out.txt", "-a", "", "x", "-b", "-next", "-c", "-", "-d" };
    InitializeArguments(14, argv);
    struct Case { const char* name; std::string expected; };
    const Case cases[] = {
        { "debugallocator", "1" },
        { "DEBUGALLOCATOR", "1" },
        { "logFile", "-5" }, // a negative number is a value
        { "a", "" },         // an empty element ends the list
        { "b", "" },         // "-next" is the next option
        { "c", "-" },        // a lone dash is a value
        { "d", "" },         // last element
        { "missing", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFirstArgumentValue(c.name), c.expected) << c.name;
}

TEST_F(ArgvTests, FirstOccurrenceWins)
{
    const char* argv[] = { "player", "-mode", "one", "-MODE", "two" };
    InitializeArguments(5, argv);
    EXPECT_STREQ(GetFirstArgumentValue("mode"), "one");
}

TEST_F(ArgvTests, NothingStoredAnswersNo)
{
    InitializeArguments(0, nullptr);
    EXPECT_FALSE(HasArgument("batchmode"));
    EXPECT_STREQ(GetFirstArgumentValue("batchmode"), "");
}
