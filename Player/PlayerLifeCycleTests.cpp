/*
 * Tests drive the player's pause, focus, quit, after-load and clean-up functions directly and
 * check what reached the scripts, the audio module, the platform and the device. The functions
 * under test report through plain function pointers and process-wide callbacks, so the recorders
 * write to file-level variables that the main fixture resets before its tests. That fixture also
 * fills the manager slots the functions look up first, since an empty slot makes several of them
 * return early. The tests that run CleanupAllObjects stand outside the fixture and build their own
 * objects, because that call deletes whatever is registered. They also check its order: roots,
 * callbacks and the two locks it holds.
 */
#include "Player/PlayerLifeCycle.h"

#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "TestSupport/ObjectModel/SilentAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Player/ApplicationScriptHooks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlatformIdentity.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    // Holds one entry per raised pause callback: true for the application's pause, false for
    // running again.
    std::vector<bool> s_PauseCallbacks;
    void RecordPause(bool paused) { s_PauseCallbacks.push_back(paused); }

    int s_FocusCalls = 0;
    int s_QuitCalls = 0;
    // The scripts' answer to a quit request; false is a veto, which a forced quit overrides.
    bool s_WantsToQuit = true;
    bool AnswerWantsToQuit() { return s_WantsToQuit; }
    void CountQuit() { ++s_QuitCalls; }
    void CountFocus(bool) { ++s_FocusCalls; }
    void IgnoreLowMemory() {}
    // The initialisers are positional and must follow the struct's field order. CountQuit and
    // IgnoreLowMemory have the same signature, so swapping them would still compile and miscount
    // quits.
    const ApplicationScriptHooks kRecordingCalls = {&AnswerWantsToQuit, &CountQuit, &CountFocus, &IgnoreLowMemory};

    // The player's managers in their slots and the scripts' answers recorded.
    class PlayerLifeCycleTests : public ::testing::Test
    {
    protected:
        // The recorders outlive a single test, so they are reset here. The three managers matter
        // to the code under test: pause and focus return early without build settings, a quit
        // returns true at once without player settings, and the input manager holds the quit flag
        // that a veto cancels.
        void SetUp() override
        {
            s_PauseCallbacks.clear();
            s_FocusCalls = 0;
            s_QuitCalls = 0;
            s_WantsToQuit = true;
            SetApplicationScriptHooks(kRecordingCalls);
            GlobalCallbacks::Get().Pause().Register(&RecordPause);
            m_Build = CreateObjectFromCode<BuildSettings>();
            m_Player = CreateObjectFromCode<PlayerSettings>();
            m_Input = CreateObjectFromCode<InputManager>();
            SetManagerBySlot(ManagerContext::kBuildSettings, m_Build);
            SetManagerBySlot(ManagerContext::kPlayerSettings, m_Player);
            SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        }

        // Pause and focus go back first, while the build settings may still be in their slot and
        // the recording hooks are installed; without build settings both calls would change
        // nothing. Running and focused is the state the next test starts from.
        void TearDown() override
        {
            SetPlayerPause(kPlayerRunning, false);
            SetPlayerFocus(true, false);
            // Destroys through the fixture's own pointers rather than the slots, because some
            // tests empty a slot and the object would then be missed.
            for (Object* manager : {static_cast<Object*>(m_Build), static_cast<Object*>(m_Player), static_cast<Object*>(m_Input)})
                Object::DestroyObject(manager);
            GlobalCallbacks::Get().Pause().Unregister(&RecordPause);
            SetApplicationScriptHooks(GetApplicationScriptMethods());
        }

        BuildSettings* m_Build = nullptr;
        PlayerSettings* m_Player = nullptr;
        InputManager* m_Input = nullptr;
    };
}

// From running, the first pause records true and the second returns early as a repeat. The VR
// request is dropped while state 2 holds, so the player stays at 2 until it is set running, which
// records false.
TEST_F(PlayerLifeCycleTests, PausingTwiceNotifiesOnceAndTheVRPauseNeverReplacesTheApplicationsPause)
{
    SetPlayerPause(kPlayerPaused, true);
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(std::vector<bool>{true}, s_PauseCallbacks);
    SetPlayerPause(kPlayerPausedByVR, true);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // The VR pause is a state of its own but raises no pause callback; without notify none is raised.
    SetPlayerPause(kPlayerPausedByVR, true);
    EXPECT_EQ(kPlayerPausedByVR, GetPlayerPause());
    SetPlayerPause(kPlayerPaused, false);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    // Five effective or ignored changes after the first leave just one more entry: the VR pause is
    // neither running nor paused, and the last pause had notify off. The extra parentheses keep
    // the macro from splitting at the comma inside the braces.
    EXPECT_EQ((std::vector<bool>{true, false}), s_PauseCallbacks);
}

namespace
{
    // Records the pause and quit the player tells the audio module; nothing else is asked here.
    class RecordingAudio final : public SilentAudio
    {
    public:
        void SetApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
        void NotifyVideoPlayersQuit() override { calls.push_back("quit"); }
        bool IsAudioDisabled() override { return true; }

        // Pause and quit share one list, so their relative order is checked as well.
        std::vector<std::string> calls;
    };
}

// Any state but running pauses the audio output; a vetoed quit tells it nothing.
TEST_F(PlayerLifeCycleTests, TheAudioModuleHearsEachPauseChangeAndTheQuit)
{
    // The repeated pause is dropped before the audio is reached, while the resume with notify
    // false still arrives, because notify governs the script-side callback alone. The vetoed quit
    // returns before the audio step, so the list ends with a single "quit".
    RecordingAudio audio;
    SetIAudio(&audio);
    SetPlayerPause(kPlayerPaused, true);
    SetPlayerPause(kPlayerPaused, true);
    SetPlayerPause(kPlayerRunning, false);
    SetPlayerPause(kPlayerPausedByVR, true);
    SetPlayerPause(kPlayerRunning, true);
    s_WantsToQuit = false;
    EXPECT_FALSE(PlayerQuitRequested(false));
    s_WantsToQuit = true;
    EXPECT_TRUE(PlayerQuitRequested(false));
    // The recorder is a local, so it must be withdrawn before it goes out of scope; TearDown and
    // later tests still look the audio interface up.
    SetIAudio(nullptr);
    EXPECT_EQ((std::vector<std::string>{"pause", "resume", "pause", "resume", "quit"}), audio.calls);
}

// The focus call is forced to show that force bypasses the unchanged-focus check but not the one
// for build settings. State, callbacks and hooks all stay as SetUp left them.
TEST_F(PlayerLifeCycleTests, PauseAndFocusNeedTheBuildSettings)
{
    SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
    SetPlayerPause(kPlayerPaused, true);
    SetPlayerFocus(false, true);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(GetPlayerFocus());
    EXPECT_TRUE(s_PauseCallbacks.empty());
    EXPECT_EQ(0, s_FocusCalls);
}

// Relies on starting focused. The first loss counts one call, the repeat returns early, and the
// forced repeat runs the whole step again, giving two.
TEST_F(PlayerLifeCycleTests, LosingFocusTwiceTellsTheScriptsOnceUnlessForced)
{
    SetPlayerFocus(false, false);
    SetPlayerFocus(false, false);
    EXPECT_FALSE(GetPlayerFocus());
    EXPECT_EQ(1, s_FocusCalls);
    SetPlayerFocus(false, true);
    EXPECT_EQ(2, s_FocusCalls);
}

// Losing the focus drops the touches held; gaining it, or a repeated loss that changes nothing,
// leaves them (a forced repeat resets again).
TEST_F(PlayerLifeCycleTests, LosingFocusResetsTheTouches)
{
    // startFocused is the state before the call, focused and force are the call's arguments, and
    // reset says whether the touches should be dropped.
    struct Case { const char* name; bool startFocused; bool focused; bool force; bool reset; };
    const Case cases[] = {
        { "focus lost", true, false, false, true },
        { "focus lost again", false, false, false, false },
        { "focus lost again, forced", false, false, true, true },
        { "focus gained", false, true, false, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TestPlatformCalls platform;
        // Forced so that the starting state is applied whatever the previous case left. Starting
        // unfocused resets the touches by itself, which is why the touches and the counter are
        // filled in only afterwards.
        SetPlayerFocus(test.startFocused, true);
        platform.touches.assign(2, NativeTouch{});
        platform.touches[1].fingerId = 1;
        platform.touchResets = 0;
        // For "focus lost again" the state is already false and force is off, so the call returns
        // before the reset: 0 resets and 2 touches left. With force the same call gives 1 and 0.
        SetPlayerFocus(test.focused, test.force);
        EXPECT_EQ(test.reset ? 1 : 0, platform.touchResets);
        EXPECT_EQ(test.reset ? 0u : 2u, platform.touches.size());
    }
}

// PlayerCleanup sets the pause state to 2 before asking and puts it back to 0 on a veto. It must
// return there: going on would tear down the engine and the job system that later tests use.
TEST_F(PlayerLifeCycleTests, AVetoedQuitClearsTheQuitAndLeavesThePlayerRunning)
{
    s_WantsToQuit = false;
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // The request first calls QuitApplication(0) on the input manager, then the veto cancels it,
    // so neither flag may remain set.
    EXPECT_FALSE(m_Input->ShouldQuit());
    EXPECT_FALSE(m_Input->ShouldExitAfterQuit());
    EXPECT_EQ(0, s_QuitCalls);
    // Every manager is still there.
    EXPECT_EQ(m_Player, GetManagerBySlot(ManagerContext::kPlayerSettings));
    EXPECT_EQ(m_Input, GetManagerBySlot(ManagerContext::kInputManager));
}

TEST_F(PlayerLifeCycleTests, AQuitGoesOnWhenScriptsAgreeOrWhenForced)
{
    // With the scripts agreeing, the quit flag set by the request is left standing, and that flag
    // is what makes the function return true.
    EXPECT_TRUE(PlayerQuitRequested(false));
    EXPECT_TRUE(m_Input->ShouldQuit());
    EXPECT_EQ(0, m_Input->GetExitCode());
    EXPECT_EQ(1, s_QuitCalls);

    // Clears the first request's flag, so the second result comes from force and not from a quit
    // still pending.
    m_Input->CancelQuit();
    s_WantsToQuit = false;
    // The scripts are still asked when forced, but their refusal no longer cancels the quit, and
    // the quit hook runs a second time.
    EXPECT_TRUE(PlayerQuitRequested(true));
    EXPECT_EQ(2, s_QuitCalls);
}

// The player settings are checked before anything else, so the veto is not consulted, the input
// manager gets no quit and the quit hook is not called, yet the answer is true.
TEST_F(PlayerLifeCycleTests, WithoutPlayerSettingsTheQuitGoesOnUntouched)
{
    SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
    s_WantsToQuit = false;
    EXPECT_TRUE(PlayerQuitRequested(false));
    EXPECT_FALSE(m_Input->ShouldQuit());
    EXPECT_EQ(0, s_QuitCalls);
}

namespace
{
    struct InvalidationCountingDevice : NullGfxDevice
    {
        // Counts the call and then passes it on, so the null device still does its own part.
        void InvalidateState() override
        {
            ++invalidations;
            NullGfxDevice::InvalidateState();
        }
        int invalidations = 0;
    };

    int s_LODBiasApplied = 0;
    int s_SceneLoadedCalls = 0;
    void CountSceneLoaded(TrelmScene*) { ++s_SceneLoadedCalls; }
}

// After a load the scene's first frame starts from the device's state as it is and from the
// loaded quality level; without a device or quality settings the steps are left out.
TEST_F(PlayerLifeCycleTests, AfterASceneLoadTheDeviceStateIsInvalidatedAndTheQualityLevelAppliedAgain)
{
    // The appliers are process-wide; the previous set is kept here and put back at the end of the
    // test.
    const QualitySettingsAppliers saved = GetQualitySettingsAppliers();
    QualitySettingsAppliers appliers;
    appliers.setLODBias = [](float) { ++s_LODBiasApplied; };
    SetQualitySettingsAppliers(appliers);
    GlobalCallbacks::Get().SceneLoaded().Register(&CountSceneLoaded);
    s_LODBiasApplied = 0;
    s_SceneLoadedCalls = 0;

    // First run, with neither device nor quality settings: the scene callback is still raised,
    // while the two optional steps are skipped.
    PlayerAfterSceneLoad(nullptr);
    EXPECT_EQ(1, s_SceneLoadedCalls);
    EXPECT_EQ(0, s_LODBiasApplied) << "no quality settings";

    InvalidationCountingDevice device;
    SetGfxDevice(&device);
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    quality->Reset();
    SetManagerBySlot(ManagerContext::kQualitySettings, quality);
    PlayerAfterSceneLoad(nullptr);
    EXPECT_EQ(2, s_SceneLoadedCalls);
    EXPECT_EQ(1, device.invalidations);
    // Only asks for more than zero, so the test does not depend on how often applying a level
    // pushes the LOD bias.
    EXPECT_GT(s_LODBiasApplied, 0) << "the level pushed to the appliers";

    // The slot is emptied before its object is destroyed and the device is withdrawn before the
    // local ends, so no global lookup is left pointing at either.
    SetManagerBySlot(ManagerContext::kQualitySettings, nullptr);
    Object::DestroyObject(quality);
    SetGfxDevice(nullptr);
    GlobalCallbacks::Get().SceneLoaded().Unregister(&CountSceneLoaded);
    SetQualitySettingsAppliers(saved);
}

TEST(PlatformIdentityTests, PlatformNamesAndLanguageCodesByNumber)
{
    EXPECT_EQ(8, GetRuntimePlatform());
    EXPECT_STREQ("iPhonePlayer", GetRuntimePlatformName());
    // The table includes numbers without a name: 3 between known ones, 34 just after a known one,
    // and -1. They must give "Unknown" rather than a null pointer.
    const struct { int number; const char* name; } platforms[] = {
        {0, "OSXEditor"}, {3, "Unknown"}, {8, "iPhonePlayer"}, {20, "UWPPlayerARM"}, {33, "LuminPlayer"}, {34, "Unknown"}, {-1, "Unknown"}};
    for (const auto& platform : platforms)
        EXPECT_STREQ(platform.name, GetPlatformName(platform.number)) << platform.number;
    const struct { int number; const char* code; } languages[] = {{0, "af"}, {10, "en"}, {40, "zh-hans"}, {41, "zh-hant"}, {42, ""}, {-1, ""}};
    for (const auto& language : languages)
        EXPECT_STREQ(language.code, GetSystemLanguageCode(language.number)) << language.number;
    // The query flag belongs to the process and is set by the first call of
    // GetOperatingSystemFamily, so this check must come before that call and fails if anything
    // asked earlier.
    EXPECT_FALSE(WasOperatingSystemFamilyQueried());
    EXPECT_EQ(0, GetOperatingSystemFamily());
    EXPECT_TRUE(WasOperatingSystemFamilyQueried());
}

// Behaviours left after the roots' teardown give up their instances in script execution order.
namespace
{
    struct PlayerCleanupOrderTests : MonoTest::Fixture
    {
    };
}

TEST_F(PlayerCleanupOrderTests, BehavioursAreTakenInScriptExecutionOrderEqualOrdersInRegistryOrder)
{
    // Orders 5, -3, 0, -3 should come out as entries 1 and 3 in registry order, then 2, then 0.
    // The two tied entries use the same class and the same order, so the result holds whether or
    // not they share a script cache.
    struct Made
    {
        ScriptingClassPtr klass;
        int32_t order;
        int32_t instanceID = 0;
    } made[] = {
        { MonoTest::PlainStart::StaticClass(), 5 },
        { MonoTest::CoroutineStart::StaticClass(), -3 },
        { MonoTest::BaseUpdate::StaticClass(), 0 },
        { MonoTest::CoroutineStart::StaticClass(), -3 },
    };
    std::vector<MonoBehaviour*> behaviours;
    for (Made& entry : made)
    {
        MonoBehaviour* behaviour = CreateObjectFromCode<MonoBehaviour>();
        {
            TestLogCapture log;
            behaviour->m_Ref.SetScriptClass(*behaviour, entry.klass, nullptr);
        }
        // A fatal check, because the next line writes through this pointer.
        ASSERT_NE(nullptr, behaviour->m_Ref.GetScriptCache());
        // The order is written straight into the script cache, so the test needs no
        // execution-order setup of its own.
        behaviour->m_Ref.GetScriptCache()->executionOrder = entry.order;
        entry.instanceID = behaviour->GetInstanceID();
        behaviours.push_back(behaviour);
    }

    // The registry's own enumeration decides between the two of equal order.
    dynamic_array<Object*> registry(kMemTempAlloc);
    // GetBehavioursInExecutionOrder starts from this same enumeration and sorts it stably, and
    // nothing is created or destroyed in between, so the tied pair must keep the order seen here.
    Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), registry);
    int32_t firstTied = made[1].instanceID, secondTied = made[3].instanceID;
    for (const Object* object : registry)
    {
        // If entry 3 is met first the two IDs change places, and the next condition then matches
        // and ends the loop. Without that break, meeting the other one later would swap them the
        // wrong way round.
        if (object->GetInstanceID() == secondTied)
            std::swap(firstTied, secondTied);
        if (object->GetInstanceID() == firstTied || object->GetInstanceID() == secondTied)
            break;
    }

    dynamic_array<int32_t> ordered(kMemTempAlloc);
    GetBehavioursInExecutionOrder(ordered);
    // Compares the whole list, so a behaviour left alive by an earlier test would also make this
    // fail.
    EXPECT_EQ((std::vector<int32_t>{ firstTied, secondTied, made[2].instanceID, made[0].instanceID }),
              std::vector<int32_t>(ordered.begin(), ordered.end()));

    for (MonoBehaviour* behaviour : behaviours)
        Object::DestroyObject(behaviour);
}

// --- Clean-up of every object (last: nothing is left after it) ----------------------------------

namespace
{
    // Makes a game object that counts as a root, since no parent is set here. The destroy callback
    // keeps a reference to destroyed and the bare name pointer, so both must outlive the object;
    // onDestroy is copied.
    GameObject& MakeRoot(const char* name, uint32_t hideFlags, std::vector<std::string>& destroyed, std::function<void()> onDestroy = {})
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        gameObject->SetHideFlags(hideFlags);
        TestComponent& component = *static_cast<TestComponent*>(GameObjectUtility::AddComponent(*gameObject, TestComponent::GetTypeStatic()));
        component.onWillDestroy = [&destroyed, name, onDestroy] {
            // The name is recorded before onDestroy runs, so an object destroyed from inside the
            // callback appears after the one that destroyed it.
            destroyed.push_back(name);
            if (onDestroy)
                onDestroy();
        };
        gameObject->Activate();
        return *gameObject;
    }

    // Each callback stores its position from this shared counter; 0 means it did not run. The
    // counter is not reset, so the values 1, 2 and 3 hold for the first clean-up only.
    int s_CleanupCallbackOrder = 0;
    int s_BeforeCleanup = 0;
    int s_DuringCleanup = 0;
    int s_AfterCleanup = 0;
    void BeforeCleanup() { s_BeforeCleanup = ++s_CleanupCallbackOrder; }
    void DuringCleanup() { s_DuringCleanup = ++s_CleanupCallbackOrder; }
    void AfterCleanup() { s_AfterCleanup = ++s_CleanupCallbackOrder; }
}

// The kept root (hide flags 4) goes in the second pass, after the others; whichever of the two
// others goes first destroys the other from its destroy callback, a root still listed for the
// pass, and neither goes twice.
TEST(PlayerCleanupTests, KeptRootsSurviveTheFirstPassAndReceiversMayDestroyListedRoots)
{
    std::vector<std::string> destroyed;
    const int32_t keptID = MakeRoot("Kept", Object::kHideFlagsExemptFromSceneCleanup, destroyed).GetInstanceID();
    int32_t firstID = 0;
    int32_t secondID = 0;
    bool takenOther = false;
    // Takes the ID by reference because the first root's callback is made while secondID is still
    // 0; the value is read at destruction. The exchange lets only the first caller through,
    // otherwise the nested callback would turn back on the root already being destroyed.
    auto destroyOther = [&takenOther](const int32_t& otherID) {
        if (!std::exchange(takenOther, true))
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(otherID));
    };
    firstID = MakeRoot("First", 0, destroyed, [&] { destroyOther(secondID); }).GetInstanceID();
    secondID = MakeRoot("Second", 0, destroyed, [&] { destroyOther(firstID); }).GetInstanceID();
    // A behaviour on no game object is no root: its script instance goes in the behaviours' pass.
    MonoBehaviour* unattached = CreateObjectFromCode<MonoBehaviour>();
    {
        TestLogCapture log;
        unattached->m_Ref.SetScriptClass(*unattached, MonoTest::PlainStart::StaticClass(), nullptr);
    }
    // Makes sure there is a live script instance to release; without one the behaviours' pass
    // would have nothing to do here.
    ASSERT_NE(nullptr, unattached->GetLiveInstance());
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetManagerBySlot(ManagerContext::kBuildSettings, build);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.BeforeObjectCleanup().Register(&BeforeCleanup);
    callbacks.DuringObjectCleanup().Register(&DuringCleanup);
    callbacks.AfterObjectCleanup().Register(&AfterCleanup);

    // If First is taken first, its callback destroys Second, whose ID is still in the pass's list;
    // the lookup then gives null and the entry is skipped. Both are recorded once, and Kept
    // follows in the second pass.
    CleanupAllObjects();

    ASSERT_EQ(3u, destroyed.size());
    EXPECT_EQ(std::string("Kept"), destroyed[2]);
    // Which of the two goes first depends on the registry's order, so the test only requires that
    // they differ.
    EXPECT_NE(destroyed[0], destroyed[1]);
    EXPECT_EQ(nullptr, Object::IDToPointer(keptID));
    EXPECT_EQ(nullptr, GetManagerBySlot(ManagerContext::kBuildSettings));
    dynamic_array<int32_t> left(kMemTempAlloc);
    // Lists by the base type, so a surviving object of any class would show up, managers and the
    // unattached behaviour included.
    Object::FindInstanceIDsOfType(Object::GetTypeStatic(), left);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(1, s_BeforeCleanup);
    EXPECT_EQ(2, s_DuringCleanup);
    EXPECT_EQ(3, s_AfterCleanup);
    callbacks.BeforeObjectCleanup().Unregister(&BeforeCleanup);
    callbacks.DuringObjectCleanup().Unregister(&DuringCleanup);
    callbacks.AfterObjectCleanup().Unregister(&AfterCleanup);
}

namespace
{
    // A loader's order: the persistent manager's lock, then the registry's. Started from the
    // clean-up's own callback, which then calls into the persistent manager under the registry
    // lock, as the managers' step does.
    std::thread s_Loader;
    // Atomic because the loader thread sets it while the cleaning thread polls it.
    std::atomic<bool> s_LoaderHoldsManager{ false };
    // Passed through a variable because the callback takes no arguments.
    int32_t s_ForgottenID = 0;
    void CallThePersistentManagerWhileALoaderWaits()
    {
        // With the registry locked first, the loader would take the manager's lock, raise the flag
        // and block on the registry, while the clean-up would block on the manager's lock below.
        // With the right order it waits at its first lock until the clean-up releases both.
        s_Loader = std::thread([] {
            PathNamePersistentManager* persistent = GetPathNamePersistentManager();
            persistent->LockMain();
            s_LoaderHoldsManager = true;
            Object::LockObjectRegistry();
            Object::UnlockObjectRegistry();
            persistent->UnlockMain();
        });
        // The clean-up holds the manager's lock already, so this wait runs out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        // Leaves early only if the loader did get the manager's lock; the deadline keeps the
        // correct order from waiting forever.
        while (!s_LoaderHoldsManager && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        GetPathNamePersistentManager()->MakeObjectUnpersistent(s_ForgottenID, 1);
    }
}

// The clean-up's span under the registry lock calls into the persistent manager, so it takes
// that manager's lock first, in the order loaders use; the other way round the two deadlock.
TEST(PlayerCleanupTests, TheCleanupTakesThePersistentManagersLockBeforeTheRegistrys)
{
    // The clean-up takes the manager's lock only when a persistent manager exists, and the loader
    // uses it without a check, so it has to be created first.
    InitPathNamePersistentManager();
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetManagerBySlot(ManagerContext::kBuildSettings, build);
    // Read now, because the object is deleted during the clean-up.
    s_ForgottenID = build->GetInstanceID();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.DuringObjectCleanup().Register(&CallThePersistentManagerWhileALoaderWaits);

    {
        // The watchdog's scope includes the join, since a deadlock could hold up either thread and
        // would otherwise hang the run without a message.
        TestWatchdog watchdog("the clean-up and a loader deadlocked over the registry and persistent-manager locks");
        CleanupAllObjects();
        s_Loader.join();
    }

    EXPECT_TRUE(s_LoaderHoldsManager.load()) << "the loader got its locks after the clean-up";
    EXPECT_EQ(nullptr, GetManagerBySlot(ManagerContext::kBuildSettings));
    callbacks.DuringObjectCleanup().Unregister(&CallThePersistentManagerWhileALoaderWaits);
    // Comes after the join, as the loader still uses the persistent manager until its last unlock.
    CleanupPersistentManager();
}
