#include "Runtime/SceneManager/SceneScriptEvents.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The script scene manager with the three callbacks as its script API declares them (a scene is
// passed as its handle), recording what the engine tells it.
namespace SceneScriptEventsTest
{
// Shared by both tests, so SendEachSceneEvent clears it first.
std::vector<std::string> s_Calls;

class SceneManagerScript : public Tarnix::Object
{
    TARNIX_CLASS(SceneManagerScript, Tarnix::Object)
public:
    static void SceneLoaded(int32_t scene, int32_t mode) { s_Calls.push_back("loaded " + std::to_string(scene) + " mode " + std::to_string(mode)); }
    static void SceneUnloaded(int32_t scene) { s_Calls.push_back("unloaded " + std::to_string(scene)); }
    static void ActiveSceneChanged(int32_t previous, int32_t next)
    {
        s_Calls.push_back("active " + std::to_string(previous) + " -> " + std::to_string(next));
    }
};
} // namespace SceneScriptEventsTest

// Before the core module is completed, so the core table finds these methods.
void RegisterSceneScriptEventsTestClasses()
{
    using SceneScriptEventsTest::SceneManagerScript;
    // Namespace, class and method names must match what the core table looks up, and each method's
    // parameter count what its notification passes.
    Tarnix::ClassBuilder<SceneManagerScript>(Tarnix::Image::Find("TrelmEngine.CoreModule.dll"), "TrelmEngine.SceneManagement", "SceneManager")
        .Method("Internal_SceneLoaded", &SceneManagerScript::SceneLoaded)
        .Method("Internal_SceneUnloaded", &SceneManagerScript::SceneUnloaded)
        .Method("Internal_ActiveSceneChanged", &SceneManagerScript::ActiveSceneChanged);
}

namespace
{
    // Follows a scene with handle 12 through its life; the previous handle 0 means no scene was
    // active before.
    void SendEachSceneEvent()
    {
        SceneScriptEventsTest::s_Calls.clear();
        SceneScriptEvents::SceneLoaded(12, 1);
        SceneScriptEvents::ActiveSceneChanged(0, 12);
        SceneScriptEvents::SceneUnloaded(12);
    }

    struct SceneScriptEventsTests : MonoTest::Fixture
    {
    };
}

TEST_F(SceneScriptEventsTests, TheScriptSceneManagerGetsTheHandlesAndTheLoadMode)
{
    TestLogCapture log;
    SendEachSceneEvent();
    EXPECT_EQ((std::vector<std::string>{ "loaded 12 mode 1", "active 0 -> 12", "unloaded 12" }), SceneScriptEventsTest::s_Calls);
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

// A plain TEST, without the fixture that sets scripting up.
TEST(SceneScriptEventsNotReadyTests, NothingIsCalledWithoutAReadyScriptManager)
{
    TestLogCapture log;
    SendEachSceneEvent();
    EXPECT_EQ(std::vector<std::string>(), SceneScriptEventsTest::s_Calls);
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}
