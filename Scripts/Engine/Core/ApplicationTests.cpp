#include "Scripts/Engine/Core/Application.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TrelmEngine::Application;

namespace
{
// Game.AppCallbacks: static methods of the application callbacks' shapes, recording their calls.
class AppCallbacks : public Tarnix::Object
{
    TARNIX_CLASS(AppCallbacks, Tarnix::Object)
public:
    static bool Agree() { s_Calls.push_back("agree"); return true; }
    static bool Refuse() { s_Calls.push_back("refuse"); return false; }
    static bool Throw()
    {
        s_Calls.push_back("throw");
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "cannot say");
    }
    static void Focus(bool focus) { s_Calls.push_back(focus ? "focus" : "blur"); }
    static void Log(Tarnix::String* message, Tarnix::String* trace, TrelmEngine::LogType type)
    {
        s_Calls.push_back("log " + ScriptingTest::Utf8(message) + "|" + ScriptingTest::Utf8(trace) + "|" + std::to_string(int(type)));
    }
    static void Threaded(Tarnix::String* message, Tarnix::String*, TrelmEngine::LogType)
    {
        s_Calls.push_back("threaded " + ScriptingTest::Utf8(message));
    }
    static void First() { s_Calls.push_back("first"); }
    static void Second() { s_Calls.push_back("second"); }
    static void Failing()
    {
        s_Calls.push_back("failing");
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "render failed");
    }

    static Tarnix::Class* Class()
    {
        static Tarnix::Class* const s_Class = [] {
            Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsApplicationTests.dll");
            return Tarnix::ClassBuilder<AppCallbacks>(image, "Game", "AppCallbacks")
                .Method("Agree", &AppCallbacks::Agree)
                .Method("Refuse", &AppCallbacks::Refuse)
                .Method("Throw", &AppCallbacks::Throw)
                .Method("Focus", &AppCallbacks::Focus)
                .Method("Log", &AppCallbacks::Log)
                .Method("Threaded", &AppCallbacks::Threaded)
                .Method("First", &AppCallbacks::First)
                .Method("Second", &AppCallbacks::Second)
                .Method("Failing", &AppCallbacks::Failing)
                .Get();
        }();
        return s_Class;
    }
    template<class D>
    static D* Handler(const char* method, int parameters)
    {
        return ScriptingTest::StaticMethodDelegate<D>(Class(), method, parameters);
    }
    static inline std::vector<std::string> s_Calls;
};

using Quit = TrelmEngine::WantsToQuitCallback;

TEST(ApplicationTests, TheQuitRequestStopsAtTheFirstRefusalAndLogsAThrowingMember)
{
    std::vector<std::string>& logged = EngineScriptsTest::GetRecorded().loggedExceptions;
    logged.clear();
    AppCallbacks::s_Calls.clear();
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit()) << "no callback: the quit goes ahead";

    Quit* agree = AppCallbacks::Handler<Quit>("Agree", 0);
    Quit* refuse = AppCallbacks::Handler<Quit>("Refuse", 0);
    Quit* thrower = AppCallbacks::Handler<Quit>("Throw", 0);
    Application::AddWantsToQuit(agree);
    Application::AddWantsToQuit(refuse);
    Application::AddWantsToQuit(agree);
    EXPECT_FALSE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ((std::vector<std::string>{"agree", "refuse"}), AppCallbacks::s_Calls) << "the third member is never asked";

    Application::RemoveWantsToQuit(refuse);
    Application::AddWantsToQuit(thrower);
    AppCallbacks::s_Calls.clear();
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit()) << "a member that throws does not block quitting";
    EXPECT_EQ((std::vector<std::string>{"agree", "agree", "throw"}), AppCallbacks::s_Calls);
    EXPECT_EQ((std::vector<std::string>{"InvalidOperationException: cannot say"}), logged);

    Application::RemoveWantsToQuit(thrower);
    Application::RemoveWantsToQuit(agree);
    Application::RemoveWantsToQuit(agree);
    EXPECT_EQ(nullptr, Application::s_WantsToQuit);
}

TEST(ApplicationTests, LogCallbacksRunTheMainThreadOneOnlyOnTheMainThreadAndTheThreadedOneAlways)
{
    AppCallbacks::s_Calls.clear();
    Application::CallLogCallback(Tarnix::String::New("nobody"), Tarnix::String::New(""), TrelmEngine::LogType::Log, true);
    auto* main = AppCallbacks::Handler<TrelmEngine::LogCallback>("Log", 3);
    auto* threaded = AppCallbacks::Handler<TrelmEngine::LogCallback>("Threaded", 3);
    Application::AddLogMessageReceived(main);
    Application::AddLogMessageReceivedThreaded(threaded);
    Application::CallLogCallback(Tarnix::String::New("hello"), Tarnix::String::New("Game.A:B ()"), TrelmEngine::LogType::Warning, true);
    Application::CallLogCallback(Tarnix::String::New("worker"), Tarnix::String::New(""), TrelmEngine::LogType::Error, false);
    Application::RemoveLogMessageReceived(main);
    Application::RemoveLogMessageReceivedThreaded(threaded);
    EXPECT_EQ((std::vector<std::string>{"log hello|Game.A:B ()|2", "threaded hello", "threaded worker"}), AppCallbacks::s_Calls);
}

TEST(ApplicationTests, FocusAndAnAccessorOfAnotherDelegateClassIsRefused)
{
    AppCallbacks::s_Calls.clear();
    Application::InvokeFocusChanged(true);
    auto* focus = AppCallbacks::Handler<TrelmEngine::FocusChangedCallback>("Focus", 1);
    Application::AddFocusChanged(focus);
    Application::InvokeFocusChanged(false);
    Application::InvokeFocusChanged(true);
    Application::RemoveFocusChanged(focus);
    EXPECT_EQ((std::vector<std::string>{"blur", "focus"}), AppCallbacks::s_Calls);

    auto* wrongClass = AppCallbacks::Handler<TrelmEngine::QuittingCallback>("First", 0);
    EXPECT_EQ(Tarnix::InvalidCastException::StaticClass(), ScriptingTest::RaisedClass([&] {
        Application::AddLowMemory(reinterpret_cast<TrelmEngine::LowMemoryCallback*>(wrongClass));
    }));
    EXPECT_EQ(nullptr, Application::s_LowMemory);
}

TEST(ApplicationTests, TheBeforeRenderListRunsInOrderAndReleasesItsLockWhenACallbackThrows)
{
    using TrelmEngine::BeforeRenderCallback;
    using TrelmEngine::BeforeRenderCallbacks;
    AppCallbacks::s_Calls.clear();
    auto* first = AppCallbacks::Handler<BeforeRenderCallback>("First", 0);
    auto* second = AppCallbacks::Handler<BeforeRenderCallback>("Second", 0);
    auto* failing = AppCallbacks::Handler<BeforeRenderCallback>("Failing", 0);
    BeforeRenderCallbacks::Register(5, second);
    BeforeRenderCallbacks::Register(-1, first);
    Application::InvokeOnBeforeRender();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), AppCallbacks::s_Calls);

    BeforeRenderCallbacks::Register(0, failing);
    AppCallbacks::s_Calls.clear();
    EXPECT_EQ(Tarnix::InvalidOperationException::StaticClass(), ScriptingTest::RaisedClass([] { Application::InvokeOnBeforeRender(); }));
    EXPECT_EQ((std::vector<std::string>{"first", "failing"}), AppCallbacks::s_Calls);
    // The lock was released: the list can change and run again.
    BeforeRenderCallbacks::Unregister(failing);
    AppCallbacks::s_Calls.clear();
    Application::InvokeOnBeforeRender();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), AppCallbacks::s_Calls);
    BeforeRenderCallbacks::Unregister(first);
    BeforeRenderCallbacks::Unregister(second);
}

// Game.Countdown: a script yield value that keeps waiting while its count is above zero.
class Countdown : public TrelmEngine::CustomYieldInstruction
{
    TARNIX_CLASS(Countdown, TrelmEngine::CustomYieldInstruction)
public:
    bool GetKeepWaiting() { return m_Left-- > 0; }
    int32_t m_Left;

    static Countdown* New(int32_t left)
    {
        static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<Countdown>(Tarnix::Image::Create("EngineScriptsYieldTests.dll"), "Game", "Countdown")
                                                  .Field("left", &Countdown::m_Left)
                                                  .Method("get_keepWaiting", &Countdown::GetKeepWaiting,
                                                          Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual)
                                                  .Get();
        auto* countdown = static_cast<Countdown*>(s_Class->NewObject());
        countdown->m_Left = left;
        return countdown;
    }
};

TEST(ApplicationTests, ACustomYieldInstructionStepsWhileKeepWaitingAnswersTrue)
{
    Countdown* countdown = Countdown::New(2);
    EXPECT_EQ(nullptr, countdown->GetCurrent());
    EXPECT_TRUE(countdown->MoveNext());
    EXPECT_TRUE(countdown->MoveNext());
    EXPECT_FALSE(countdown->MoveNext());
    EXPECT_EQ(nullptr, countdown->GetCurrent());
}
} // namespace
