// The player's default calls into real "Application" script methods (over test images): the
// script's answer to a quit request holds, an exception in it calls the quit off, and the focus
// reaches the script.
#include "Player/ApplicationScriptHooks.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ApplicationScriptMethodsTest
{
// Picks what the script's quit handler does next: agree, object, or throw.
enum class QuitAnswer
{
    Yes,
    No,
    Raise,
};

// Records the script calls in order; being static, it keeps its entries until the fixture clears
// it.
std::vector<std::string> s_Calls;
QuitAnswer s_QuitAnswer = QuitAnswer::Yes;

// Plays the script class "Application": each method notes its call in s_Calls, so a test can see
// which were reached, in what order and with which focus.
class ApplicationScript : public Tarnix::Object
{
    TARNIX_CLASS(ApplicationScript, Tarnix::Object)
public:
    static bool WantsToQuit()
    {
        // Noted before the exception can be raised, so a failing call is still counted.
        s_Calls.push_back("wants to quit");
        if (s_QuitAnswer == QuitAnswer::Raise)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "a quit handler failed");
        return s_QuitAnswer == QuitAnswer::Yes;
    }
    static void Quit() { s_Calls.push_back("quit"); }
    static void FocusChanged(bool focus) { s_Calls.push_back(focus ? "focus" : "no focus"); }
    static void LowMemory() { s_Calls.push_back("low memory"); }
};
} // namespace ApplicationScriptMethodsTest

// Before the core module is completed, so the core table finds these methods.
void RegisterApplicationScriptMethodsTestClasses()
{
    using ApplicationScriptMethodsTest::ApplicationScript;
    // Image, namespace, class and method names are what ties these functions to the core table's
    // slots; a method registered under another name would not be found.
    Tarnix::ClassBuilder<ApplicationScript>(Tarnix::Image::Find("TrelmEngine.CoreModule.dll"), "TrelmEngine", "Application")
        .Method("Internal_ApplicationWantsToQuit", &ApplicationScript::WantsToQuit)
        .Method("Internal_ApplicationQuit", &ApplicationScript::Quit)
        .Method("InvokeFocusChanged", &ApplicationScript::FocusChanged)
        .Method("CallLowMemory", &ApplicationScript::LowMemory);
}

namespace
{
    using ApplicationScriptMethodsTest::QuitAnswer;

    struct ApplicationScriptMethodsTests : MonoTest::Fixture
    {
        void SetUp() override
        {
            MonoTest::Fixture::SetUp();
            // The statics carry over from test to test, and the quit test leaves its last answer,
            // Raise, behind.
            ApplicationScriptMethodsTest::s_Calls.clear();
            ApplicationScriptMethodsTest::s_QuitAnswer = QuitAnswer::Yes;
        }
    };
}

TEST_F(ApplicationScriptMethodsTests, TheScriptMethodsAreCalledWithTheFocus)
{
    TestLogCapture log;
    const ApplicationScriptHooks& calls = GetApplicationScriptMethods();
    calls.focusChanged(false);
    calls.focusChanged(true);
    calls.lowMemory();
    calls.quit();
    // The list checks the order as well as the calls, and its first two entries show that the
    // focus value arrives unchanged, false before true.
    EXPECT_EQ((std::vector<std::string>{"no focus", "focus", "low memory", "quit"}), ApplicationScriptMethodsTest::s_Calls);
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(ApplicationScriptMethodsTests, TheQuitRequestTakesTheScriptsAnswerAndAnExceptionCallsItOff)
{
    // The logged column is the number of messages: a plain refusal is silent, while the exception
    // is reported exactly once. Both end in false, so the log is what tells them apart.
    const struct
    {
        QuitAnswer answer;
        bool quits;
        size_t logged;
    } cases[] = {
        {QuitAnswer::Yes, true, 0},
        {QuitAnswer::No, false, 0},
        {QuitAnswer::Raise, false, 1},
    };
    for (const auto& c : cases)
    {
        ApplicationScriptMethodsTest::s_Calls.clear();
        ApplicationScriptMethodsTest::s_QuitAnswer = c.answer;
        // A new capture for each case, so the count covers that one request.
        TestLogCapture log;
        EXPECT_EQ(c.quits, GetApplicationScriptMethods().wantsToQuit()) << static_cast<int>(c.answer);
        // One entry means that the script is asked once for each request, and not again after an
        // exception.
        EXPECT_EQ(std::vector<std::string>{"wants to quit"}, ApplicationScriptMethodsTest::s_Calls);
        // Fatal on a mismatch, because the first message is read right after it.
        ASSERT_EQ(c.logged, log.Count()) << static_cast<int>(c.answer);
        if (c.logged != 0)
        {
            EXPECT_NE(std::string::npos, log.Messages()[0].find("a quit handler failed")) << log.Messages()[0];
        }
    }
}
