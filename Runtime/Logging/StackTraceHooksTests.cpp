/*
 * Tests how a log record gets its script stack trace through the installed hook. The fixture puts
 * capturing functions at the three exits: the console hook, the log callback and the stack trace
 * hook. The tests log a record and compare the captured text. These hooks are plain function
 * pointers without a context argument, so what they capture goes to namespace variables, which
 * SetUp clears.
 */
#include "Runtime/Logging/StackTraceHooks.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Logging/StackTraceSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> s_HookConsole;
    std::vector<std::string> s_CallbackTraces;
    int s_HookCalls = 0;

    // Stores the formatted text, so a test sees what the console would print. Text past 1023
    // characters would be cut.
    int CaptureHookConsole(int, const char* format, va_list args)
    {
        char buffer[1024];
        vsnprintf(buffer, sizeof(buffer), format, args);
        s_HookConsole.push_back(buffer);
        return 0;
    }

    void RecordTrace(const LogRecord& record, LogType, bool)
    {
        s_CallbackTraces.push_back(record.stackTrace);
    }

    // Plays the scripting runtime: managed traces, and the location moved to the script.
    void ScriptHook(const core::string& message, core::string& stackTrace, core::string& consoleStackTrace, int errorNumber,
        core::string& file, int* line, int mode, int instanceID)
    {
        // Counted before the checks, so a test can prove both that the hook ran and that it did
        // not.
        ++s_HookCalls;
        EXPECT_EQ(errorNumber, 0);
        EXPECT_EQ(instanceID, 42);
        EXPECT_TRUE(mode & LogMode::kError);
        EXPECT_EQ(file.get_memory_label().identifier, kMemTempAlloc.identifier);
        stackTrace.assign("Game.Update () (at Assets/Game.cs:10)");
        consoleStackTrace = core::string("Game:Update() (at Assets/Game.cs:10)");
        // Only this message moves the location; any other keeps the file and line it was logged
        // with, which lets one test cover both outcomes.
        if (message.EqualsCString("move me"))
        {
            file.assign("Assets/Game.cs");
            *line = 10;
        }
    }

    struct StackTraceHookTests : testing::Test
    {
        // Settings, hooks and callbacks are process-wide, so they are set afresh before a test and
        // undone in reverse order after it.
        void SetUp() override
        {
            s_HookConsole.clear();
            s_CallbackTraces.clear();
            s_HookCalls = 0;
            ResetStackTraceLogTypes();
            SetConsoleHooks({&CaptureHookConsole});
            RegisterLogCallback(&RecordTrace);
            SetStackTraceHooks({&ScriptHook});
        }
        void TearDown() override
        {
            SetStackTraceHooks({});
            UnregisterLogCallback(&RecordTrace);
            SetConsoleHooks({});
            ResetStackTraceLogTypes();
        }
    };
}

TEST_F(StackTraceHookTests, ScriptOnlyRecordsTakeTheHooksTracesAndLocation)
{
    DebugStringToFile("move me", "Runtime/Misc/Player", 77, LogMode::kError, 42);
    DebugStringToFile("stay", "Runtime/Misc/Player", 78, LogMode::kError, 42);
    EXPECT_EQ(s_HookCalls, 2);
    EXPECT_EQ(s_HookConsole, (std::vector<std::string>{
        "move me\nGame:Update() (at Assets/Game.cs:10) \n(Filename: Assets/Game.cs Line: 10)\n\n",
        "stay\nGame:Update() (at Assets/Game.cs:10) \n(Filename: Runtime/Misc/Player Line: 78)\n\n" }));
    // Callbacks get the first trace, with a dot and a space in the method name; the console gets
    // the second, with a colon.
    EXPECT_EQ(s_CallbackTraces, (std::vector<std::string>(2, "Game.Update () (at Assets/Game.cs:10)")));
}

TEST_F(StackTraceHookTests, HookOnlyForScriptOnly)
{
    struct Case { const char* name; int mode; StackTraceLogType setting; const char* console; };
    const Case cases[] = {
        { "None", LogMode::kError, kStackTraceNone, "e\n" },
        { "Full gives the fixed text", LogMode::kError, kStackTraceFull,
          "e\nStacktrace is not supported on this platform. \n(Filename: f Line: 1)\n\n" },
        { "no stack trace bit", LogMode::kErrorNoStackTrace, kStackTraceScriptOnly, "e\n" },
        { "straight to the printer", LogMode::kError | LogMode::kDirectToPrinter, kStackTraceScriptOnly,
          "e (Filename: f Line: 1)\n" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_HookConsole.clear();
        // The table's modes are all forms of error, so setting this one type governs them.
        SetStackTraceLogType(kLogTypeError, c.setting);
        LogRecord record{ "e", "", "", nullptr, 0, "f", 1, c.mode, 42, 0, true };
        if (!(c.mode & LogMode::kDirectToPrinter))
            record.consoleStackTrace = "";
        LogDebugRecord(record);
        // A record must reach the console in a single write, whatever its mode.
        ASSERT_EQ(s_HookConsole.size(), 1u);
        EXPECT_EQ(s_HookConsole[0], c.console);
    }
    // Checked after the loop: none of the four cases may have called the hook.
    EXPECT_EQ(s_HookCalls, 0);
}
