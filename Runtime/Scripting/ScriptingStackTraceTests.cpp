#include "Runtime/Scripting/ScriptingStackTrace.h"

#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace ScriptingTest;

namespace
{
    struct Traces
    {
        core::string display;
        core::string full;
        core::string file;
        int line = 12;

        Traces() : file("Foo") {}
        void Extract(int mode) { Scripting::ExtractStackTraceForLogMessage(core::string("message"), display, full, 0, file, &line, mode, 0); }
    };

    // Copies by length, so a zero byte inside the text would show up in a comparison.
    std::string Text(const core::string& s) { return std::string(s.c_str(), s.size()); }

    struct StackTraceScriptSideScope
    {
        StackTraceScriptSideScope() { GetScriptSide() = ScriptSide(); }
        // The destructor also runs when an ASSERT leaves the test early, so a slot set to null
        // cannot leak into the next test.
        ~StackTraceScriptSideScope() { GetScriptSide() = ScriptSide(); InstallTestCoreTableSlots(); }
    };
}

TEST(ScriptingStackTraceTests, LogMessageTracesGetFileAndLineUnlessTheRecordSaysNot)
{
    StackTraceScriptSideScope side;
    struct Case { const char* name; int mode; Behaviour script; const char* full; const char* display; };
    // The normal script side yields "A" as raw trace, and its postprocessor puts "processed:" in
    // front. In the rows with empty results extraction ends early.
    const Case cases[] = {
        { "with file and line", 0, Behaviour::Normal, "A\n[Foo line 12]", "processed:A\n[Foo line 12]" },
        { "without file and line", 0x4000, Behaviour::Normal, "A", "processed:A" },
        { "no stack trace wanted", 0x40000, Behaviour::Normal, "", "" },
        { "empty script trace", 0, Behaviour::Empty, "", "" },
        { "script utility throws", 0, Behaviour::Throw, "", "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetScriptSide().extractStackTrace = c.script;
        // Made anew for each case, because an early return leaves the strings as they were and old
        // text would pass for a result.
        Traces traces;
        traces.Extract(c.mode);
        EXPECT_EQ(c.full, Text(traces.full));
        EXPECT_EQ(c.display, Text(traces.display));
    }
}

// The utility's method comes from the core table: once the table is released (or before it is
// built) a log message gets no trace, though the class can still be found by name.
TEST(ScriptingStackTraceTests, LogMessageTracesFollowTheCoreTable)
{
    StackTraceScriptSideScope side;
    // A copy of the table is changed and then installed as a whole; the other slots keep their
    // methods.
    CoreTableSlots slots = GetCoreTableSlots();
    ASSERT_NE(nullptr, slots.extractStackTrace);
    slots.extractStackTrace = nullptr;
    SetCoreTableSlots(slots);
    Traces traces;
    traces.Extract(0);
    EXPECT_EQ("", Text(traces.full));
    EXPECT_EQ("", Text(traces.display));
}

TEST(ScriptingStackTraceTests, AThrowingPostprocessorIsReportedABoundedNumberOfTimes)
{
    StackTraceScriptSideScope side;
    GetScriptSide().postprocess = Behaviour::Throw;
    TestLogCapture log;
    Traces traces;
    // A marker that shows whether the display text is written at all when postprocessing throws.
    traces.display = "before";
    traces.Extract(0);
    // The full trace is finished before postprocessing starts, so the exception does not affect
    // it.
    EXPECT_EQ("A\n[Foo line 12]", Text(traces.full));
    EXPECT_EQ("before", Text(traces.display));
    // Its exception is reported once; the report's own postprocessing fails too and is
    // logged natively inside it.
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("no postprocessing", log.Messages()[0]);
    EXPECT_EQ("Failure: no postprocessing", log.Messages()[1]);
}

TEST(ScriptingStackTraceTests, ExceptionInfoCarriesTheFixedFileLineAndErrorNumber)
{
    StackTraceScriptSideScope side;
    ScriptingExceptionInfo info;
    // The exception's text is "Failure: bad", not just "bad": the message comes from the script
    // side's extraction and not straight from the argument.
    Scripting::ExtractExceptionInfo(Scripting::CreateArgumentException("bad"), info);
    EXPECT_EQ("Failure: bad", Text(info.message));
    EXPECT_EQ("Game.Player:Update ()", Text(info.stackTrace));
    EXPECT_EQ("processed:Game.Player:Update ()", Text(info.processedStackTrace));
    EXPECT_EQ("currently not available on tarnix", Text(info.file));
    EXPECT_EQ(-1, info.line);
    EXPECT_EQ(0, info.errorNumber);

    // Without the extraction method: empty texts, the same fixed fields.
    CoreTableSlots slots = GetCoreTableSlots();
    slots.extractStringFromExceptionInternal = nullptr;
    slots.postprocessStacktrace = nullptr;
    SetCoreTableSlots(slots);
    // Its line starts as 0 and its file as empty, so the checks below prove that the fixed values
    // are set even without the extraction method.
    ScriptingExceptionInfo bare;
    Scripting::ExtractExceptionInfo(Scripting::CreateArgumentException("bad"), bare);
    EXPECT_TRUE(bare.message.empty());
    EXPECT_TRUE(bare.processedStackTrace.empty());
    EXPECT_EQ("currently not available on tarnix", Text(bare.file));
    EXPECT_EQ(-1, bare.line);

    // The postprocessing slot is still null from above, so the call returns before it touches the
    // output.
    core::string untouched("kept");
    Scripting::PostprocessStackTrace("raw", untouched);
    EXPECT_EQ("kept", Text(untouched));
}
