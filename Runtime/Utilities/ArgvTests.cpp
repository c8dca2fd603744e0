/*
 * Stores hand-written command lines with InitializeArguments and checks what the query functions
 * answer about them. The stored list is process-wide, so each test first installs its own and the
 * fixture empties it afterwards. A second fixture does the same for the stack trace types, which
 * InitializeArguments can change as well. The expectations pin down the matching rules: one
 * leading dash, names compared without case, and the first occurrence deciding.
 */
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class ArgvTests : public ::testing::Test
    {
    protected:
        // Leaves an empty list behind, so the arguments of one test cannot change the answers in
        // the next.
        void TearDown() override { InitializeArguments(0, nullptr); }
    };
}

TEST_F(ArgvTests, HasArgumentMatchesDashAndNameCaseInsensitively)
{
    // "--nographics" still has a dash left once the first is taken off, so it equals no plain
    // name, and "-debugallocator" must match in full, not by a prefix.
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
    // The expected text is a std::string so that EXPECT_EQ compares characters; two char pointers
    // would be compared by address.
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
    // "-MODE" names the same option as "-mode", so this is a true duplicate, and the value "two"
    // must not be reached.
    const char* argv[] = { "player", "-mode", "one", "-MODE", "two" };
    InitializeArguments(5, argv);
    EXPECT_STREQ(GetFirstArgumentValue("mode"), "one");
}

TEST_F(ArgvTests, NothingStoredAnswersNo)
{
    // A null array is accepted with a count of 0. The value query then returns an empty string,
    // not null.
    InitializeArguments(0, nullptr);
    EXPECT_FALSE(HasArgument("batchmode"));
    EXPECT_STREQ(GetFirstArgumentValue("batchmode"), "");
}

TEST_F(ArgvTests, AllValuesOfTheFirstOccurrence)
{
    // The list of "logFile" holds "-5" and "out.txt" and stops at "-next". The later "-logfile"
    // adds nothing to it, so "late" is not counted. The empty element after "-a" ends that list
    // before "x".
    const char* argv[] = { "player", "-logFile", "-5", "out.txt", "-next", "-a", "", "x", "-logfile", "late" };
    InitializeArguments(10, argv);
    ASSERT_EQ(2, GetArgumentValueCount("logFile"));
    EXPECT_STREQ("-5", GetArgumentValue("logFile", 0));
    EXPECT_STREQ("out.txt", GetArgumentValue("logFile", 1));
    // An index outside the list, on either side, gives null, unlike the empty string that
    // GetFirstArgumentValue returns for no value.
    EXPECT_EQ(nullptr, GetArgumentValue("logFile", 2));
    EXPECT_EQ(nullptr, GetArgumentValue("logFile", -1));
    EXPECT_EQ(0, GetArgumentValueCount("a"));
    EXPECT_EQ(0, GetArgumentValueCount("next"));
    EXPECT_EQ(0, GetArgumentValueCount("missing"));
}

TEST_F(ArgvTests, StartUpFlags)
{
    // A run stops being interactive through batch mode, a test run or "-automated". "-headless"
    // and "-nographics" leave it interactive, as the third row shows.
    struct Case { std::vector<const char*> args; bool batch, headless, noGraphics, tests, automated, interactive; };
    const Case cases[] = {
        { { "player" }, false, false, false, false, false, true },
        { { "player", "-batchmode" }, true, false, false, false, false, false },
        { { "player", "-headless", "-nographics" }, false, true, true, false, false, true },
        { { "player", "-runNativeTests" }, false, false, false, true, false, false },
        { { "player", "-RUNTESTS" }, false, false, false, true, false, false },
        { { "player", "-runEditorTests" }, false, false, false, true, false, false },
        { { "player", "-automated" }, false, false, false, false, true, false },
        { { "player", "--batchmode", "batchmode" }, false, false, false, false, false, true },
    };
    for (const Case& c : cases)
    {
        // Each call must replace the flags of the row before: the row after "-batchmode" expects
        // batch mode to be off again.
        InitializeArguments(int(c.args.size()), c.args.data());
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(c.batch, IsBatchMode());
        EXPECT_EQ(c.headless, IsHeadless());
        EXPECT_EQ(c.noGraphics, IsNoGraphics());
        EXPECT_EQ(c.tests, IsRunningTests());
        EXPECT_EQ(c.automated, IsAutomated());
        EXPECT_EQ(c.interactive, IsInteractiveRun());
        // "-nographics" sets IsNoGraphics but does not count as a request for no graphics device,
        // so this holds for the third row too.
        EXPECT_FALSE(IsNoGraphicsDeviceRequested());
        EXPECT_FALSE(IsNoAudioDeviceRequested());
    }
    SetBatchMode(false);
    EXPECT_FALSE(IsBatchMode());
}

namespace
{
    // Stack trace types are global state apart from the argument list. They are reset before the
    // test, so that it starts from the defaults, and after it, so that a forced type does not leak
    // out.
    class ArgvStackTraceTests : public ArgvTests
    {
    protected:
        void SetUp() override { ResetStackTraceLogTypes(); }
        void TearDown() override
        {
            ResetStackTraceLogTypes();
            // This override replaces the base version, so the argument list is emptied only
            // because of this explicit call.
            ArgvTests::TearDown();
        }
    };
}

TEST_F(ArgvStackTraceTests, StackTraceLogTypeValueIsCaseSensitive)
{
    // Lower-case "full" is not recognised and leaves the defaults in place: script-only traces for
    // errors and none for plain logs.
    const char* argv[] = { "player", "-stackTraceLogType", "full" };
    InitializeArguments(3, argv);
    EXPECT_EQ(kStackTraceScriptOnly, GetStackTraceLogType(kLogTypeError));
    EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(kLogTypeLog));

    const char* none[] = { "player", "-stackTraceLogType", "None" };
    InitializeArguments(3, none);
    for (int type = 0; type < kLogTypeCount; ++type)
        EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(LogType(type)));
}

TEST_F(ArgvStackTraceTests, ForcedTypesSurviveLaterChanges)
{
    // The force option takes a list of type names with exact case, so of its three values only
    // "Warning" and "Exception" take effect.
    const char* argv[] = { "player", "-stackTraceLogType", "Full", "-forceFullStacktrace", "Warning", "error", "Exception" };
    InitializeArguments(7, argv);
    for (int type = 0; type < kLogTypeCount; ++type)
        EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(LogType(type)));

    // Every type was full up to here, so the forced ones can be told apart only after all types
    // are set to none.
    SetStackTraceLogTypeAll(kStackTraceNone);
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeWarning));
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeException));
    EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(kLogTypeError));   // "error" names no type
    EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(kLogTypeLog));
}

TEST_F(ArgvTests, EngineStringForms)
{
    // The core::string overloads must follow the same rules as the char pointer forms: case is
    // ignored and the list ends at "-next".
    const char* argv[] = { "player", "-logFile", "-5", "out.txt", "-next" };
    InitializeArguments(5, argv);
    EXPECT_TRUE(HasArgument(core::string("LOGFILE")));
    EXPECT_FALSE(HasArgument(core::string("logFile2")));
    const dynamic_array<core::string> values = GetArgumentValues(core::string("logFile"));
    ASSERT_EQ(2u, values.size());
    EXPECT_STREQ("-5", values[0].c_str());
    EXPECT_STREQ("out.txt", values[1].c_str());
    EXPECT_EQ(0u, GetArgumentValues(core::string("next")).size());
    const core::string first = GetFirstArgumentValue(core::string("logFile"));
    EXPECT_STREQ("-5", first.c_str());
    // Even the empty result for a missing option must carry the string memory label.
    EXPECT_EQ(kMemString, GetFirstArgumentValue(core::string("missing")).get_memory_label());
}
