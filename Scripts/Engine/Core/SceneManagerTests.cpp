/*
 * Raises the scene events through the entry points the native scene manager calls, with made-up
 * scene handles and no scene loaded, and checks which handlers run, in what order and what gets
 * logged. The handlers append a line to one static list, which a test clears first and compares
 * whole at the end. The event fields are static too, so the event tests leave them without these
 * handlers for whatever runs next. The last tests cover scene equality, the size of the load
 * parameters and the resolution text.
 */
#include "Scripts/Engine/Core/SceneManager.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SM = TrelmEngine::SceneManagement;

namespace
{
// Game.SceneWatch: handlers of the scene events.
class SceneWatch : public Tarnix::Object
{
    TARNIX_CLASS(SceneWatch, Tarnix::Object)
public:
    static void Loaded(SM::Scene scene, SM::LoadSceneMode mode)
    {
        s_Calls.push_back("loaded " + std::to_string(scene.m_Handle) + " mode " + std::to_string(int(mode)));
    }
    static void Throwing(SM::Scene, SM::LoadSceneMode)
    {
        s_Calls.push_back("throwing");
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "handler failed");
    }
    // Unsubscribes itself (and everyone) while the event runs.
    static void Leaving(SM::Scene, SM::LoadSceneMode)
    {
        s_Calls.push_back("leaving");
        // Hands over the whole combined delegate as the part to remove, so nothing is left and the
        // field becomes null; removing only this handler would leave the others subscribed.
        SM::SceneManager::RemoveSceneLoaded(SM::SceneManager::s_SceneLoaded);
    }
    static void Changed(SM::Scene previous, SM::Scene next)
    {
        s_Calls.push_back("changed " + std::to_string(previous.m_Handle) + " to " + std::to_string(next.m_Handle));
    }

    static Tarnix::Class* Class()
    {
        // A function-local static, so the image and the class are created once, at the first
        // handler request.
        static Tarnix::Class* const s_Class = [] {
            return Tarnix::ClassBuilder<SceneWatch>(Tarnix::Image::Create("EngineScriptsSceneTests.dll"), "Game", "SceneWatch")
                .Method("Loaded", &SceneWatch::Loaded)
                .Method("Throwing", &SceneWatch::Throwing)
                .Method("Leaving", &SceneWatch::Leaving)
                .Method("Changed", &SceneWatch::Changed)
                .Get();
        }();
        return s_Class;
    }
    template<class D>
    static D* Handler(const char* method)
    {
        // The 2 is the parameter count: the handlers here take either a scene and a mode or two
        // scenes.
        return ScriptingTest::StaticMethodDelegate<D>(Class(), method, 2);
    }
    static inline std::vector<std::string> s_Calls;
};

TEST(SceneManagerTests, SceneLoadedReachesEveryHandlerAndLogsTheOneThatThrows)
{
    // A reference, not a copy, so exceptions recorded later in the test show up in it.
    std::vector<std::string>& logged = EngineScriptsTest::GetRecorded().loggedExceptions;
    logged.clear();
    SceneWatch::s_Calls.clear();
    SM::SceneManager::Internal_SceneLoaded(SM::Scene{7}, SM::LoadSceneMode::Single);
    EXPECT_TRUE(SceneWatch::s_Calls.empty()) << "no subscriber: nothing happens";

    auto* loaded = SceneWatch::Handler<SM::SceneLoadedHandler>("Loaded");
    auto* throwing = SceneWatch::Handler<SM::SceneLoadedHandler>("Throwing");
    // The throwing handler is subscribed first, so the second call in the list proves that its
    // exception does not keep later handlers from running.
    SM::SceneManager::AddSceneLoaded(throwing);
    SM::SceneManager::AddSceneLoaded(loaded);
    SM::SceneManager::Internal_SceneLoaded(SM::Scene{7}, SM::LoadSceneMode::Additive);
    SM::SceneManager::RemoveSceneLoaded(throwing);
    SM::SceneManager::RemoveSceneLoaded(loaded);
    EXPECT_EQ((std::vector<std::string>{"throwing", "loaded 7 mode 1"}), SceneWatch::s_Calls);
    EXPECT_EQ((std::vector<std::string>{"InvalidOperationException: handler failed"}), logged);
    // Removing both handlers brings the field back to null, the same state as before any
    // subscription.
    EXPECT_EQ(nullptr, SM::SceneManager::s_SceneLoaded);

    SceneWatch::s_Calls.clear();
    auto* changed = SceneWatch::Handler<SM::ActiveSceneChangedHandler>("Changed");
    SM::SceneManager::AddActiveSceneChanged(changed);
    SM::SceneManager::Internal_ActiveSceneChanged(SM::Scene{0}, SM::Scene{3});
    SM::SceneManager::RemoveActiveSceneChanged(changed);
    EXPECT_EQ((std::vector<std::string>{"changed 0 to 3"}), SceneWatch::s_Calls);
}

TEST(SceneManagerTests, AHandlerThatUnsubscribesDuringTheEventLeavesTheRestOfThatEventRunning)
{
    SceneWatch::s_Calls.clear();
    SM::SceneManager::AddSceneLoaded(SceneWatch::Handler<SM::SceneLoadedHandler>("Leaving"));
    SM::SceneManager::AddSceneLoaded(SceneWatch::Handler<SM::SceneLoadedHandler>("Loaded"));
    // Scene 4 reaches both handlers although the first one empties the event, because the running
    // invocation keeps the delegate it started with. Scene 5 then finds a null field and adds no
    // call.
    SM::SceneManager::Internal_SceneLoaded(SM::Scene{4}, SM::LoadSceneMode::Single);
    EXPECT_EQ(nullptr, SM::SceneManager::s_SceneLoaded);
    SM::SceneManager::Internal_SceneLoaded(SM::Scene{5}, SM::LoadSceneMode::Single);
    EXPECT_EQ((std::vector<std::string>{"leaving", "loaded 4 mode 0"}), SceneWatch::s_Calls);
}

TEST(SceneManagerTests, ScenesEqualOnlyBoxedScenesOfTheSameHandle)
{
    const SM::Scene scene{5};
    EXPECT_TRUE(scene.Equals(Tarnix::Box(SM::Scene{5})));
    EXPECT_FALSE(scene.Equals(Tarnix::Box(SM::Scene{6})));
    EXPECT_FALSE(scene.Equals(Tarnix::Box(int32_t{5}))) << "a boxed integer of the same value";
    EXPECT_FALSE(scene.Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_EQ(5, scene.GetHashCode());
    // Two enums of 4 bytes each: 4 + 4 = 8, the layout the native load reads by address.
    EXPECT_EQ(8, SM::LoadSceneParameters::StaticClass()->GetValueSize());
}

TEST(SceneManagerTests, ResolutionTextNamesSizeAndRefreshRate)
{
    const TrelmEngine::Resolution resolution{750, 1334, 60};
    EXPECT_EQ("750 x 1334 @ 60Hz", ScriptingTest::Utf8(resolution.ToString()));
}
} // namespace
