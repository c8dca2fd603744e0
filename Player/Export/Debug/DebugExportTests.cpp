// The native side of the engine's unhandled-exception handler: a finaliser's exception reaches
// it through the handler script and its report is logged once per subscription, with no
// NotImplementedException; called off the main thread it does nothing. The debug lines scripts
// draw are kept, as drawn, until the frame's ClearLines cell.
#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/DebugLines.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/UnhandledExceptionHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <thread>

namespace
{
// Game.FailingFinaliser: its finaliser raises, so the exception escapes all script code.
class FailingFinaliser : public Tarnix::Object
{
    TARNIX_CLASS(FailingFinaliser, Tarnix::Object)
public:
    void Finalize() { Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "from a finaliser"); }

    static Tarnix::Class* Registered()
    {
        // The local static runs the builder once per process, before the class is first used to
        // make an object. Later calls, including those of the second test, skip straight to
        // StaticClass().
        static const bool s_Registered = [] {
            Tarnix::ClassBuilder<FailingFinaliser>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "FailingFinaliser")
                .Finalizer<&FailingFinaliser::Finalize>();
            return true;
        }();
        (void)s_Registered;
        return StaticClass();
    }
};

// Kept out of line so that the new objects' pointers stay in a stack frame that is gone before the
// collector runs. Inlined, a leftover pointer in the test's own frame could keep an object
// reachable if the stack is scanned.
__attribute__((noinline)) void MakeGarbage(int count)
{
    for (int i = 0; i < count; ++i)
        FailingFinaliser::Registered()->NewObject();
}

size_t Containing(const TestLogCapture& log, const std::string& text)
{
    size_t count = 0;
    // Adds 0 or 1 per message, so a message that holds the text twice still counts once.
    for (const std::string& message : log.Messages())
        count += message.find(text) != std::string::npos;
    return count;
}
} // namespace

TEST(DebugExportTests, AFinalisersExceptionIsReportedByTheNativeHandler)
{
    // Runs finalisers left by earlier tests first, before the handler is registered and the log is
    // captured, so they don't add to this test's result.
    Tarnix::Finalizers::RunPending();
    TrelmEngine::UnhandledExceptionHandler::RegisterUECatcher();
    MakeGarbage(50);
    for (int i = 0; i < 3; ++i)
        Tarnix::Collector::Collect();
    TestLogCapture log;
    // Only asks for more than zero: the test does not depend on all 50 objects being collected in
    // the three rounds.
    EXPECT_GT(Tarnix::Finalizers::RunPending(), 0);
    EXPECT_EQ(0u, Containing(log, "NotImplementedException"));
    EXPECT_GT(Containing(log, "Unhandled script exception reported: InvalidOperationException: from a finaliser"), 0u);
    // The domain outlives the test. A handler left subscribed would report the next test's
    // exceptions a second time.
    Tarnix::AppDomain::GetCurrentDomain()->RemoveUnhandledException(TrelmEngine::UnhandledExceptionHandler::s_HandlerDelegate);
}

// With a platform that reports unhandled exceptions (it would end the process; this one only
// keeps the texts), the script side's handler hands it the exception instead of logging it.
TEST(DebugExportTests, AFinalisersExceptionGoesToThePlatformsCrashReport)
{
    // Static, so the hook's lambda can use it without a capture. It therefore outlives the test
    // and must be cleared at the start of a repeated run.
    static std::vector<std::string> s_Reported;
    s_Reported.clear();
    PlatformHooks hooks;
    hooks.application.reportUnhandledException = [](PlatformText type, PlatformText message, PlatformText stackTrace) {
        // Copies the texts, which are only pointers and sizes, and adds three entries per report:
        // type, message, stack trace. The first report is entries 0 to 2, the second 3 to 5.
        s_Reported.insert(s_Reported.end(), {std::string(type.data, type.size), std::string(message.data, message.size),
                                             std::string(stackTrace.data, stackTrace.size)});
        // True makes the native handler return before its own log record, which is what the zero
        // count below checks.
        return true;
    };
    SetPlatformHooks(hooks);
    Tarnix::Finalizers::RunPending();
    TrelmEngine::UnhandledExceptionHandler::RegisterUECatcher();
    MakeGarbage(50);
    for (int i = 0; i < 3; ++i)
        Tarnix::Collector::Collect();
    TestLogCapture log;
    EXPECT_GT(Tarnix::Finalizers::RunPending(), 0);
    // The hooks and the subscription are put back before the checks, because a failing ASSERT
    // leaves the test at once and would pass this platform on to later tests.
    SetPlatformHooks(PlatformHooks());
    Tarnix::AppDomain::GetCurrentDomain()->RemoveUnhandledException(TrelmEngine::UnhandledExceptionHandler::s_HandlerDelegate);
    EXPECT_EQ(0u, Containing(log, "Unhandled script exception reported"));
    // An ASSERT, since the lines below index the vector and must not run on an empty one.
    ASSERT_GE(s_Reported.size(), 3u);
    EXPECT_NE(std::string::npos, s_Reported[0].find("InvalidOperationException")) << s_Reported[0];
    EXPECT_EQ("from a finaliser", s_Reported[1]);
}

TEST(DebugExportTests, TheNativeHandlerDoesNothingOffTheMainThread)
{
    auto* handler = ExportTest::Resolve<void(ScriptingStringPtr, ScriptingStringPtr, ScriptingStringPtr)>(
        "TrelmEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,System.String)");
    TestLogCapture log;
    std::thread other([handler] { handler(nullptr, nullptr, nullptr); });
    // Joined before the log is read, so the count of 0 is final and not just early.
    other.join();
    EXPECT_EQ(0u, log.Count());
    // The same call with the same null texts does log on this thread, which shows that the thread,
    // not the nulls, caused the silence above.
    handler(nullptr, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>({"Unhandled script exception reported: : \n"}), log.Messages()) << "null texts are empty";
}

TEST(DebugExportTests, DrawnLinesAreKeptAsDrawnUntilTheFrameClearsThem)
{
    namespace TE = TrelmEngine;
    // The lines are shared by the whole process, so lines left by earlier tests must go before the
    // count of 2 can hold.
    DebugLines::Clear();
    TE::Debug::DrawLine(TE::Vector3{1, 2, 3}, TE::Vector3{4, 5, 6}, TE::Color{0, 0, 1, 1});
    TE::Debug::DrawRay(TE::Vector3{1, 1, 0}, TE::Vector3{0, -2, 0}, TE::Color{1, 0, 0, 0.5f}, 2.5f, false);
    // A copy, so clearing the kept lines later does not touch the values being checked.
    const dynamic_array<DebugLine> lines = DebugLines::GetLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Vector3f(1, 2, 3), lines[0].start);
    EXPECT_EQ(Vector3f(4, 5, 6), lines[0].end);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), lines[0].colour);
    // The first line was drawn without a duration or a depth flag, so this and the next check pin
    // the defaults: 0 and true.
    EXPECT_EQ(0.0f, lines[0].duration);
    EXPECT_TRUE(lines[0].depthTest);
    // Start (1, 1, 0) plus direction (0, -2, 0) gives (1, -1, 0).
    EXPECT_EQ(Vector3f(1, -1, 0), lines[1].end) << "a ray ends at start + direction";
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 0.5f), lines[1].colour);
    EXPECT_EQ(2.5f, lines[1].duration);
    EXPECT_FALSE(lines[1].depthTest);

    // Fills the function table first; the cells are then called directly, without running a whole
    // frame.
    InstallPlayerLoopSystems();
    PlayerLoopSystem::UpdateFunction fixedCell = GetPlayerLoopFunctionTable().systems[GetPlayerLoopCellIndex("FixedUpdate/ClearLines")];
    ASSERT_NE(nullptr, fixedCell);
    fixedCell();
    EXPECT_EQ(2u, DebugLines::GetLines().size()) << "a fixed step keeps the frame's lines";
    PlayerLoopSystem::UpdateFunction cell = GetPlayerLoopFunctionTable().systems[GetPlayerLoopCellIndex("EarlyUpdate/ClearLines")];
    ASSERT_NE(nullptr, cell);
    cell();
    // The second line asked for 2.5 seconds and is gone all the same.
    EXPECT_TRUE(DebugLines::GetLines().empty()) << "the next frame starts without them, whatever their duration";
}

TEST(DebugExportTests, TheLogWriterPrintsToTheConsoleWithoutARecord)
{
    auto* write = ExportTest::Resolve<void(ScriptingStringPtr)>("TrelmEngine.TrelmLogWriter::WriteStringToTrelmLogImpl(System.String)");
    TestLogCapture log;
    ConsoleCapture console;
    write(Tarnix::String::New("half a line, 100% as written"));
    write(nullptr);
    write(Tarnix::String::New("\n"));
    // The three writes join with nothing added between them: the only line break is the one
    // written last, and the percent sign survives.
    EXPECT_EQ("half a line, 100% as written\n", console.Text()) << "null prints nothing";
    EXPECT_EQ(0u, log.Count());
}
