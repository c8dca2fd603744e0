/*
 * Checks what the logging macros put in a record: message, mode, line, object id and tag. The
 * tests that read records create a TestLogCapture first, log through the macros, then compare its
 * lists, which run in parallel by record index. Position in the file matters, because the header
 * is included twice and a tag is declared after each inclusion, so a test's place decides the tag
 * its records carry.
 */
#include "Runtime/Logging/LogTiers.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <string>
#include <vector>

// Must follow the includes, since LogTiers.h drops any tag defined before it.
#define TRELM_LOG_SOURCE "Runtime/Logging/LogTiersTests"

namespace
{
    int s_Evaluations = 0;

    // Passes its argument through and counts the call, so a macro that expanded its condition
    // twice would show up in s_Evaluations.
    bool Counted(bool value)
    {
        ++s_Evaluations;
        return value;
    }

    // The value form of the check: a negative count logs an error and yields 0, and any other
    // count is returned as it is.
    int ParseCount(int stored)
    {
        TRELM_ERROR_FAIL_COND_V(Counted(stored < 0), 0, "count %d refused", stored);
        return stored;
    }

    // The void form: on refusal the macro returns before the assignment, so the caller's variable
    // keeps its old value.
    void Store(int stored, int& into)
    {
        TRELM_ERROR_FAIL_COND(stored < 0, "value %d refused", stored);
        into = stored;
    }
}

TEST(LogTiersTests, EachTierLogsItsModeWithTheFileTagAndTheCallLine)
{
    struct Case { const char* name; int mode; int instanceID; int line; };
    TestLogCapture log;
    // The line is read on the same source line as the macro, so both expand __LINE__ to one
    // number. Splitting such a pair over two lines breaks the comparison below.
    const int errorLine = __LINE__; TRELM_ERROR("error %d", 1);
    const int warningLine = __LINE__; TRELM_WARNING("warning %s", "two");
    const int logLine = __LINE__; TRELM_LOG("log");
    const int errorObjectLine = __LINE__; TRELM_ERROR_OBJECT(42, "error object");
    const int warningObjectLine = __LINE__; TRELM_WARNING_OBJECT(43, "warning object");
    const int logObjectLine = __LINE__; TRELM_LOG_OBJECT(44, "log object");
    // This macro takes its line as an argument, so the constant declared just before it is handed
    // in.
    const int modeLine = __LINE__; TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, modeLine, 45, "mode");
    const Case cases[] = {
        { "error 1", LogMode::kError, 0, errorLine },
        { "warning two", LogMode::kWarning, 0, warningLine },
        { "log", LogMode::kLog, 0, logLine },
        { "error object", LogMode::kError, 42, errorObjectLine },
        { "warning object", LogMode::kWarning, 43, warningObjectLine },
        { "log object", LogMode::kLog, 44, logObjectLine },
        { "mode", LogMode::kWarningNoStackTrace, 45, modeLine },
    };
    // Asserted, not just expected: the loop indexes the captured lists up to the size of the
    // table.
    ASSERT_EQ(std::size(cases), log.Count());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(cases[i].name, log.Messages()[i]);
        EXPECT_EQ(cases[i].mode, log.Modes()[i]) << cases[i].name;
        EXPECT_EQ(cases[i].instanceID, log.InstanceIDs()[i]) << cases[i].name;
        EXPECT_EQ(cases[i].line, log.Lines()[i]) << cases[i].name;
        EXPECT_EQ("Runtime/Logging/LogTiersTests", log.Files()[i]) << cases[i].name;
    }
}

TEST(LogTiersTests, MarkedLineFormsLogTheGivenLine)
{
    TestLogCapture log;
    // The three numbers are arbitrary to the macros and unrelated to this file's lines, so finding
    // them in the records shows that __LINE__ was not used.
    TRELM_ERROR_AT_LINE(166, 0, "Out of free touches!");
    TRELM_WARNING_AT_LINE(542, 7, "Mass cannot be set on the rigid-body when it is using auto-mass.");
    TRELM_LOG_AT_LINE(84, 0, "Look rotation viewing vector is zero");
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ((std::vector<int>{ 166, 542, 84 }), log.Lines());
    EXPECT_EQ((std::vector<int>{ LogMode::kError, LogMode::kWarning, LogMode::kLog }), log.Modes());
    EXPECT_EQ((std::vector<int>{ 0, 7, 0 }), log.InstanceIDs());
}

TEST(LogTiersTests, FailCondReturnsTheSafeValueAndLogsOnce)
{
    TestLogCapture log;
    // The counter is shared by the whole file and must start from zero here.
    s_Evaluations = 0;
    EXPECT_EQ(5, ParseCount(5));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(0, ParseCount(-3));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("count -3 refused", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
    // One accepted and one refused call give 2; a second evaluation inside the macro would give
    // more.
    EXPECT_EQ(2, s_Evaluations) << "the condition is evaluated once per call";

    int stored = 1;
    Store(-1, stored);
    EXPECT_EQ(1, stored);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("value -1 refused", log.Messages()[1]);
    Store(9, stored);
    EXPECT_EQ(9, stored);
    EXPECT_EQ(2u, log.Count());
}

TEST(LogTiersTests, LongTextThroughAFormatIsLoggedWhole)
{
    // Texts passed as "%s" (a script's message) must not be cut where the formatter's buffer ends.
    const std::string text(10000, 'x');
    TestLogCapture log;
    TRELM_WARNING("%s", text.c_str());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(text, log.Messages()[0]);
}

TEST(LogTiersTests, FatalLogsAndAborts)
{
    // The death test runs the statement in a child process, so the abort ends that child and the
    // test run goes on.
    EXPECT_EXIT(TRELM_FATAL("Behaviour managers used before Behaviour's class initialisation"), ::testing::KilledBySignal(SIGABRT), "");
}

// A batched build reads several files as one: each inclusion of the header drops the tag of the
// file before, so the next file's own declaration stands.
#include "Runtime/Logging/LogTiers.h"
// Legal only because the inclusion above dropped the first tag; from here on the macros expand to
// this one.
#define TRELM_LOG_SOURCE "Runtime/Logging/SecondFileOfABatch"

TEST(LogTiersTests, AFileAfterAnotherInOneCompilationCarriesItsOwnTag)
{
    TestLogCapture log;
    TRELM_ERROR("second");
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Runtime/Logging/SecondFileOfABatch", log.Files()[0]);
}
