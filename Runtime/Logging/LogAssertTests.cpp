#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogPrinter.h"
#include "Runtime/Logging/StackTraceSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    struct ConsoleLine
    {
        int consoleType;
        std::string text;
    };
    std::vector<ConsoleLine> s_Lines;
    bool s_Suppress = true;

    int CaptureConsole(int consoleType, const char* format, va_list args)
    {
        va_list measure;
        va_copy(measure, args);
        int length = vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        std::string text(length > 0 ? length : 0, '\0');
        vsnprintf(text.data(), text.size() + 1, format, args);
        s_Lines.push_back({ consoleType, text });
        return s_Suppress ? 0 : 1;
    }

    class LogAssertTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Lines.clear();
            s_Suppress = true;
            ResetStackTraceLogTypes();
            SetConsoleHooks({&CaptureConsole});
        }
        void TearDown() override
        {
            SetConsoleHooks({});
            ResetStackTraceLogTypes();
        }

        static LogRecord MakeRecord(const char* message, const char* file, int line, int mode, int errorNumber = 0,
            const char* consoleTrace = "")
        {
            return LogRecord{ message, "", "", consoleTrace, errorNumber, file, line, mode, 0, 0, true };
        }
    };
}

TEST_F(LogAssertTests, ModesClassifyIntoLogTypes)
{
    struct Case { int mode; LogType type; };
    const Case cases[] = {
        { 0x1, kLogTypeError }, { 0x11, kLogTypeError }, { 0x8011, kLogTypeError }, { 0x40001, kLogTypeError },
        { 0x804, kLogTypeError }, { 0x2, kLogTypeAssert }, { 0x200000, kLogTypeAssert }, { 0x200, kLogTypeWarning },
        { 0x40200, kLogTypeWarning }, { 0x1000, kLogTypeWarning }, { 0x4, kLogTypeLog }, { 0x40004, kLogTypeLog },
        { 0x0, kLogTypeLog }, { 0x20000, kLogTypeException }, { 0x420200, kLogTypeException }, { 0x20001, kLogTypeException },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogModeToLogType(c.mode), c.type) << std::hex << c.mode;
}

TEST_F(LogAssertTests, ConsoleLinesAreByteExact)
{
    struct Case
    {
        const char* what;
        LogRecord record;
        int consoleType;
        const char* expected;
    };
    const Case cases[] = {
        { "error with defaults", MakeRecord("Foo", "a", 7, 0x1), 0, "Foo\n \n(Filename: a Line: 7)\n\n" },
        { "log with defaults: message only", MakeRecord("Hello", "a", 7, 0x4), 3, "Hello\n" },
        { "warning shows location", MakeRecord("Careful", "b.cpp", 12, 0x200), 2, "Careful\n \n(Filename: b.cpp Line: 12)\n\n" },
        { "error without stack trace: no location", MakeRecord("Bare", "c", 1, 0x40001), 0, "Bare\n" },
        { "error without stack trace, bit 0x100", MakeRecord("Loc", "c", 2, 0x40101), 0, "Loc\n \n(Filename: c Line: 2)\n\n" },
        { "error without stack trace, bit 0x200", MakeRecord("Loc", "c", 3, 0x40201), 2, "Loc\n \n(Filename: c Line: 3)\n\n" },
        { "error number prefix", MakeRecord("Num", "d", 4, 0x1, 5), 0, "Num\n \n(Error: 5 Filename: d Line: 4)\n\n" },
        { "out-of-memory error", MakeRecord("Could not allocate", "Runtime/Allocator/MemoryManager", 1153, 0x8011), 0,
            "Could not allocate\n \n(Filename: Runtime/Allocator/MemoryManager Line: 1153)\n\n" },
        { "assert", MakeRecord("Assertion", "e", 9, 0x2), 1, "Assertion\n \n(Filename: e Line: 9)\n\n" },
        { "warning without stack trace", MakeRecord("W", "f", 10, 0x40200), 2, "W\n \n(Filename: f Line: 10)\n\n" },
        { "error-classified log", MakeRecord("L", "g", 11, 0x804), 3, "L\n \n(Filename: g Line: 11)\n\n" },
    };
    for (const Case& c : cases)
    {
        s_Lines.clear();
        LogDebugRecord(c.record);
        ASSERT_EQ(s_Lines.size(), 1u) << c.what;
        EXPECT_EQ(s_Lines[0].text, c.expected) << c.what;
        EXPECT_EQ(s_Lines[0].consoleType, c.consoleType) << c.what;
    }
}

TEST_F(LogAssertTests, PrinterSeparatorDependsOnTraceAndNewlines)
{
    // Straight to the printer: the record keeps its own traces.
    struct Case { const char* message; const char* consoleTrace; const char* expected; };
    const Case cases[] = {
        { "One line", nullptr, "One line (Filename: f Line: 1)\n" },
        { "Two\nlines", nullptr, "Two\nlines \n(Filename: f Line: 1)\n\n" },
        { "Ex", "at Foo()", "Ex\nat Foo() \n(Filename: f Line: 1)\n\n" },
    };
    for (const Case& c : cases)
    {
        s_Lines.clear();
        LogRecord record = MakeRecord(c.message, "f", 1, 0x420200, 0, c.consoleTrace);
        LogDebugRecord(record);
        ASSERT_EQ(s_Lines.size(), 1u) << c.message;
        EXPECT_EQ(s_Lines[0].text, c.expected) << c.message;
    }
}

TEST_F(LogAssertTests, LogTypeWithSettingNoneHidesLocationUnlessForcedByBits)
{
    SetStackTraceLogTypeAll(kStackTraceNone);
    DebugStringToFile("E", "x", 3, 0x1);
    DebugStringToFile("W", "x", 4, 0x200);
    ASSERT_EQ(s_Lines.size(), 2u);
    EXPECT_EQ(s_Lines[0].text, "E\n");
    EXPECT_EQ(s_Lines[1].text, "W\n \n(Filename: x Line: 4)\n\n");
}

TEST_F(LogAssertTests, FullStackTraceGivesTheFixedText)
{
    SetStackTraceLogType(kLogTypeError, kStackTraceFull);
    DebugStringToFile("Boom", "y", 5, 0x1);
    DebugStringToFile("NoTrace", "y", 6, 0x40101);
    ASSERT_EQ(s_Lines.size(), 2u);
    EXPECT_EQ(s_Lines[0].text, "Boom\nStacktrace is not supported on this platform. \n(Filename: y Line: 5)\n\n");
    EXPECT_EQ(s_Lines[1].text, "NoTrace\n \n(Filename: y Line: 6)\n\n");
    EXPECT_EQ(strlen(kStackTraceNotSupported), 45u);
}

TEST_F(LogAssertTests, StackTraceSettingTables)
{
    const StackTraceLogType defaults[] = { kStackTraceScriptOnly, kStackTraceScriptOnly, kStackTraceScriptOnly,
        kStackTraceNone, kStackTraceScriptOnly, kStackTraceScriptOnly };
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(type)), defaults[type]) << type;
        EXPECT_EQ(GetForcedStackTraceLogType(static_cast<LogType>(type)), kStackTraceNotForced) << type;
    }

    // A forced type keeps its setting whatever later sets all or one type.
    ForceStackTraceLogType(kLogTypeError, kStackTraceFull);
    SetStackTraceLogTypeAll(kStackTraceNone);
    SetStackTraceLogType(kLogTypeError, kStackTraceScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceFull);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeWarning), kStackTraceNone);
    DebugStringToFile("Forced", "z", 1, 0x1);
    ASSERT_EQ(s_Lines.size(), 1u);
    EXPECT_EQ(s_Lines[0].text, "Forced\nStacktrace is not supported on this platform. \n(Filename: z Line: 1)\n\n");

    // Lifting the force keeps the effective value until the next set.
    ForceStackTraceLogType(kLogTypeError, kStackTraceNotForced);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceFull);
    SetStackTraceLogType(kLogTypeError, kStackTraceNone);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceNone);
}

TEST_F(LogAssertTests, FormattedMessagesAndPrintfConsole)
{
    DebugStringToFileFormat("Runtime/Allocator/MemoryManager", 1271, 0x11, 0, "Overflow in %s.", "memory allocator");
    printf_console("plain %d\n", 42);
    ASSERT_EQ(s_Lines.size(), 2u);
    EXPECT_EQ(s_Lines[0].text, "Overflow in memory allocator.\n \n(Filename: Runtime/Allocator/MemoryManager Line: 1271)\n\n");
    EXPECT_EQ(s_Lines[1].consoleType, 5);
    EXPECT_EQ(s_Lines[1].text, "plain 42\n");
}

TEST_F(LogAssertTests, LongTextsArePrintedWhole)
{
    std::string longMessage(20000, 'm');
    LogRecord record = MakeRecord(longMessage.c_str(), "f", 1, 0x420001, 0, "trace");
    LogDebugRecord(record);
    ASSERT_EQ(s_Lines.size(), 1u);
    EXPECT_EQ(s_Lines[0].text, longMessage + "\ntrace \n(Filename: f Line: 1)\n\n");
}

namespace
{
    int s_NestedPrints = 0;
    int NestingHook(int consoleType, const char* format, va_list args)
    {
        CaptureConsole(consoleType, format, args);
        // Each print logs again from inside the console output.
        if (++s_NestedPrints < 5)
            DebugStringToFile("nested", "n", GetLogNestingDepth(), 0x4);
        return 0;
    }
}

TEST_F(LogAssertTests, ThirdNestedLogIsDroppedAndDepthRecovers)
{
    SetConsoleHooks({&NestingHook});
    s_NestedPrints = 0;
    DebugStringToFile("outer", "o", 1, 0x4);
    // outer (depth 1) -> nested (depth 2) -> dropped (depth 3).
    ASSERT_EQ(s_Lines.size(), 2u);
    EXPECT_EQ(s_Lines[0].text, "outer\n");
    EXPECT_EQ(s_Lines[1].text, "nested\n");
    EXPECT_EQ(GetLogNestingDepth(), 0);

    // A dropped record leaves the thread able to log again.
    SetConsoleHooks({&CaptureConsole});
    DebugStringToFile("later", "o", 2, 0x4);
    ASSERT_EQ(s_Lines.size(), 3u);
    EXPECT_EQ(s_Lines[2].text, "later\n");
}

TEST_F(LogAssertTests, HookReturningNonZeroKeepsDefaultOutput)
{
    s_Suppress = false;
    fflush(stdout);
    testing::internal::CaptureStdout();
    DebugStringToFile("to stdout", "s", 8, 0x1);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(s_Lines.size(), 1u);
    EXPECT_EQ(out, "to stdout\n \n(Filename: s Line: 8)\n\n");
}

TEST_F(LogAssertTests, FailedAssertionIsAnAssertRecordWithLocation)
{
    int value = 3;
    TRELM_ASSERT(value == 3);
    EXPECT_TRUE(s_Lines.empty());
    int line = __LINE__ + 1;
    TRELM_ASSERT(value == 4);
    TRELM_ASSERT_MSG(value < 0, "value must be negative");
    ASSERT_EQ(s_Lines.size(), 2u);
    EXPECT_EQ(s_Lines[0].consoleType, 1);
    EXPECT_EQ(s_Lines[0].text, "Assertion failed: value == 4\n \n(Filename: Runtime/Logging/LogAssertTests.cpp Line: " + std::to_string(line) + ")\n\n");
    EXPECT_EQ(s_Lines[1].text.substr(0, 23), "value must be negative\n");
}
