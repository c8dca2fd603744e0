/*
 * Checks the exact text that the stack-trace utility produces for hand-made frames, exception
 * chains and trace strings. Small helpers build these inputs without throwing or running script
 * code, and results are converted to UTF-8 for comparison. The project folder is static state
 * shared by the tests, so a test that needs one sets it through the scoped ProjectFolder, which
 * empties it again at the end of the scope.
 */
#include "Scripts/Engine/Core/StackTraceUtility.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/TrelmSynchronizationContext.h"

#include <gtest/gtest.h>

#include <string>

using TrelmEngine::StackTraceFrame;
using TrelmEngine::StackTraceUtility;

namespace
{
using ScriptingTest::Utf8;

// Adds an overload for the formatter's UTF-16 result beside the imported one for runtime strings,
// to which it forwards.
std::string Utf8(const std::u16string& text)
{
    return Utf8(Tarnix::String::NewUtf16(text.data(), int32_t(text.size())));
}

Tarnix::String* Managed(const char* text)
{
    return Tarnix::String::New(text);
}

// The frame gets a location only when a file is given; otherwise hasFile stays false and the
// formatter writes none.
StackTraceFrame FrameOf(const Tarnix::Class* klass, const char* method, const char* file = nullptr, int32_t line = 0)
{
    StackTraceFrame frame;
    // The count of -1 finds the method whatever its number of parameters: the tests look up
    // methods with none and with two this way.
    frame.method = klass->FindOwnMethod(method, -1);
    frame.declaringType = klass;
    if (file != nullptr)
    {
        frame.hasFile = true;
        // Each byte is widened to one UTF-16 unit, which is right only for ASCII file names.
        for (const char* c = file; *c != '\0'; ++c)
            frame.fileName.push_back(char16_t(*c));
        frame.line = line;
    }
    return frame;
}

// Sets the folder for one test and empties it afterwards.
struct ProjectFolder
{
    // A null folder is passed on as null rather than as an empty string, so the setter's null case
    // can be tested.
    explicit ProjectFolder(const char* folder) { StackTraceUtility::SetProjectFolder(folder != nullptr ? Managed(folder) : nullptr); }
    ~ProjectFolder() { StackTraceUtility::SetProjectFolder(Tarnix::String::Empty()); }
};

// The trace and the inner exception are written straight into the fields, since these exceptions
// are never thrown. A null trace stays null, which is the case of an exception without a trace.
Tarnix::Exception* MakeException(Tarnix::Class* klass, const char* message, const char* trace, Tarnix::Exception* inner = nullptr)
{
    Tarnix::Exception* exception = Tarnix::Exception::Create(klass, message);
    Tarnix::Collector::StoreReference(&exception->m_StackTrace, trace != nullptr ? Managed(trace) : nullptr);
    Tarnix::Collector::StoreReference(&exception->m_InnerException, inner);
    return exception;
}
} // namespace

TEST(StackTraceUtilityTests, FramesAreFormattedOneLinePerFrameWithAMethodAndADeclaringType)
{
    const Tarnix::Class* utility = StackTraceUtility::StaticClass();
    // Relies on QueuedWork being the first nested class; the expected text below names it.
    const Tarnix::Class* queued = TrelmEngine::TrelmSynchronizationContext::StaticClass()->GetNestedClasses()[0];
    // One frame lacks its method and the other its type, so each half of the formatter's skip
    // condition is met on its own.
    StackTraceFrame noMethod;
    noMethod.declaringType = utility;
    StackTraceFrame noType = FrameOf(utility, "ExtractStackTrace");
    noType.declaringType = nullptr;

    EXPECT_EQ("", Utf8(StackTraceUtility::FormatStackTraceFrames({noMethod, noType})));
    EXPECT_EQ("TrelmEngine.StackTraceUtility:PostprocessStacktrace (String,Boolean)\n",
              Utf8(StackTraceUtility::FormatStackTraceFrames({FrameOf(utility, "PostprocessStacktrace")})));
    // A nested class has no namespace of its own: no separator.
    EXPECT_EQ("QueuedWork:Invoke ()\n", Utf8(StackTraceUtility::FormatStackTraceFrames({FrameOf(queued, "Invoke")})));
    // The path appears unchanged because the project folder is empty in this test.
    EXPECT_EQ("TrelmEngine.StackTraceUtility:ExtractStackTrace () (at Game/Player.cs:12)\n",
              Utf8(StackTraceUtility::FormatStackTraceFrames({FrameOf(utility, "ExtractStackTrace", "Game/Player.cs", 12)})));
    // The logging classes keep their line but lose their location.
    EXPECT_EQ("TrelmEngine.Debug:CallOverridenDebugHandler (Exception,Object)\n",
              Utf8(StackTraceUtility::FormatStackTraceFrames({FrameOf(TrelmEngine::Debug::StaticClass(), "CallOverridenDebugHandler", "Debug.cs", 3)})));
}

TEST(StackTraceUtilityTests, TheProjectFolderIsCutFromPathsThatBeginWithIt)
{
    const Tarnix::Class* utility = StackTraceUtility::StaticClass();
    {
        // The inner scope ends the folder's life before the null case below sets its own.
        ProjectFolder folder("C:\\Work\\");
        EXPECT_EQ("C:/Work/", Utf8(StackTraceUtility::GetProjectFolder()));
        // The test reads the path with slashes; the cut takes as many characters of the path as written.
        EXPECT_EQ("TrelmEngine.StackTraceUtility:ExtractStackTrace () (at Assets\\A.cs:4)\n",
                  Utf8(StackTraceUtility::FormatStackTraceFrames({FrameOf(utility, "ExtractStackTrace", "C:\\Work\\Assets\\A.cs", 4)})));
        // A path outside the folder is written in full.
        EXPECT_EQ("TrelmEngine.StackTraceUtility:ExtractStackTrace () (at /Other/A.cs:4)\n",
                  Utf8(StackTraceUtility::FormatStackTraceFrames({FrameOf(utility, "ExtractStackTrace", "/Other/A.cs", 4)})));
    }
    {
        // The setter stores null and returns early. The formatter then reads it as an empty folder
        // and cuts nothing, although this path begins with the folder of the first block.
        ProjectFolder none(nullptr);
        EXPECT_EQ(nullptr, StackTraceUtility::GetProjectFolder());
        EXPECT_EQ("TrelmEngine.StackTraceUtility:ExtractStackTrace () (at C:/Work/A.cs:1)\n",
                  Utf8(StackTraceUtility::FormatStackTraceFrames({FrameOf(utility, "ExtractStackTrace", "C:/Work/A.cs", 1)})));
    }
}

// The chain is outer, i1, i2, and the walk starts at the outer end. The message therefore comes
// from i2, while the traces read i2, i1, outer, with a heading before each of the two enclosing
// ones.
TEST(StackTraceUtilityTests, AnExceptionChainGivesTheInnermostMessageAndEveryTraceInnermostFirst)
{
    Tarnix::Class* invalid = Tarnix::InvalidOperationException::StaticClass();
    Tarnix::Exception* i2 = MakeException(Tarnix::ArgumentException::StaticClass(), "bad", "I2 trace");
    Tarnix::Exception* i1 = MakeException(invalid, "   ", "I1 trace", i2);
    Tarnix::Exception* outer = MakeException(invalid, "outer", "O trace", i1);
    Tarnix::String* message = nullptr;
    Tarnix::String* trace = nullptr;
    // The exact comparison of the trace below also requires that the captured stack adds no frame
    // lines here.
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    EXPECT_EQ("ArgumentException: bad", Utf8(message));
    // A message of white space only leaves the type name alone.
    EXPECT_EQ("I2 trace\nRethrow as InvalidOperationException\nI1 trace\nRethrow as InvalidOperationException: outer\nO trace\n",
              Utf8(trace));

    // No trace text: the trace begins with the line end.
    StackTraceUtility::ExtractStringFromExceptionInternal(MakeException(invalid, nullptr, nullptr), message, trace);
    EXPECT_EQ("InvalidOperationException", Utf8(message));
    EXPECT_EQ("\n", Utf8(trace));
}

TEST(StackTraceUtilityTests, ExceptionTextOfANullOrAnObjectThatIsNoExceptionIsRefusedUnwritten)
{
    struct Case
    {
        Tarnix::Object* argument;
        const char* message;
    } cases[] = {
        {nullptr, "ExtractStringFromExceptionInternal called with null exception"},
        {Managed("text"), "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception"},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with a known text, so a write before the refusal would show.
        Tarnix::String* message = Managed("kept");
        Tarnix::String* trace = Managed("kept");
        Tarnix::Exception* raised = ScriptingTest::RaisedException([&] { StackTraceUtility::ExtractStringFromExceptionInternal(c.argument, message, trace); });
        // Stops the test here when nothing was raised, as the next lines read the exception.
        ASSERT_NE(nullptr, raised) << c.message;
        EXPECT_EQ(Tarnix::ArgumentException::StaticClass(), raised->GetClass());
        EXPECT_EQ(c.message, Utf8(raised->GetMessage()));
        EXPECT_EQ("kept", Utf8(message));
        EXPECT_EQ("kept", Utf8(trace));
    }
}

TEST(StackTraceUtilityTests, PostprocessingCleansEachLine)
{
    // Each case gives an input, the strip flag and the full expected output. Several inputs appear
    // with both flag values, to show which rules depend on it. The case with "[0x0001a] in:
    // Assets\\Player.cs:12" passes through four edits in turn: the leading "at ", the bracketed
    // offset, the backslash and the location marker.
    struct Case
    {
        const char* text;
        bool strip;
        const char* expected;
    } cases[] = {
        {"", true, ""},
        {"  Game.Player:Update ()  ", true, "Game.Player:Update ()\n"},
        {"a\n\n(wrapper managed-to-native) X:Y ()\nb", false, "a\nb\n"},
        // Stop, collapse and enclosure rules apply only when stripping.
        {"a\nTrelmEngine.SetupCoroutine:InvokeMoveNext ()\nb", true, "a\n"},
        {"a\nTrelmEngine.SetupCoroutine:InvokeMoveNext ()\nb", false, "a\nTrelmEngine.SetupCoroutine:InvokeMoveNext ()\nb\n"},
        {"TrelmEngine.Debug:Log (Object)\nTrelmEngine.Logger:Log (x) (at L.cs:1)\nGame.Player:Update ()", true,
         "TrelmEngine.Logger:Log (x)\nGame.Player:Update ()\n"},
        {"TrelmEngine.Debug:Log (Object)\nTrelmEngine.Logger:Log (x) (at L.cs:1)\nGame.Player:Update ()", false,
         "TrelmEngine.Debug:Log (Object)\nTrelmEngine.Logger:Log (x) (at L.cs:1)\nGame.Player:Update ()\n"},
        // The very last line is never collapsed.
        {"TrelmEngine.Debug:Log (Object)\nTrelmEngine.Debug:Log (Object) (at D.cs:2)", true, "TrelmEngine.Debug:Log (Object) (at D.cs:2)\n"},
        {"[frames]\nb", true, "b\n"},
        {"[frames]\nb", false, "[frames]\nb\n"},
        {"x StackTraceUtility:ExtractStackTrace ()\nb", false, "b\n"},
        {"at Game.Player:Update () [0x0001a] in: Assets\\Player.cs:12", false, "Game.Player:Update () (at Assets/Player.cs:12)\n"},
        {"(wrapper remoting-invoke-with-check) Game.Player:Hit ()", false, "Game.Player:Hit ()\n"},
    };
    // The input is printed on failure, since the loop gives all cases the same source position.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Utf8(StackTraceUtility::PostprocessStacktrace(Managed(c.text), c.strip))) << c.text;
    EXPECT_EQ("", Utf8(StackTraceUtility::PostprocessStacktrace(nullptr, true)));

    // Set only after the table has run, so the cases above work with an empty folder.
    ProjectFolder folder("/home/game/");
    // The folder goes first and the marker is rewritten after it: " in:
    // /home/game/Assets/Player.cs:3" becomes " in: Assets/Player.cs:3", then " (at
    // Assets/Player.cs:3)".
    EXPECT_EQ("Game.Player:Update () (at Assets/Player.cs:3)\n",
              Utf8(StackTraceUtility::PostprocessStacktrace(Managed("Game.Player:Update () in: /home/game/Assets/Player.cs:3"), true)));
}

TEST(StackTraceUtilityTests, CollapsibleLinesAreStringsWithALoggingPrefix)
{
    EXPECT_TRUE(StackTraceUtility::IsCollapsibleLine(Managed("TrelmEngine.Debug:LogError (Object)")));
    EXPECT_FALSE(StackTraceUtility::IsCollapsibleLine(Managed("Game.Player:Update ()")));
    // Null and an object of another class raise different script exceptions, but both reach C++ as
    // ManagedException. These two checks therefore prove the refusal, not which exception class
    // was raised.
    EXPECT_THROW(StackTraceUtility::IsCollapsibleLine(nullptr), Tarnix::ManagedException);
    EXPECT_THROW(StackTraceUtility::IsCollapsibleLine(TrelmEngine::Debug::GetLogger()), Tarnix::ManagedException);
}
