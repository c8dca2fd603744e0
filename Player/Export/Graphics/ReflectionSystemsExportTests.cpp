// The runtime reflection systems between the engine and the script layer: the engine installs
// the built-in system, keeps the settings' wrapper until scripts mark it dirty, and ticks it
// into the probe manager's update; a probe's script notice may destroy the probe.
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Graphics/ReflectionSystemsExport.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Method.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Rendering/Probes/ScriptableRuntimeReflectionSystemSettings.h"
#include "Scripts/Engine/Core/ReflectionProbe.h"
#include "Scripts/Engine/Core/ReflectionSystems.h"

#include <gtest/gtest.h>

namespace
{
    namespace Settings = ::ScriptableRuntimeReflectionSystemSettings;
    namespace ScriptRendering = TrelmEngine::Experimental::Rendering;

    // The settings' instance and installed system are static and outlive a test, so the fixture
    // puts them back.
    class ReflectionSystemsExportTests : public ExportTest::Fixture
    {
    protected:
        ~ReflectionSystemsExportTests() override
        {
            // The installed system is cleared before the cached wrapper is reset, so that the next
            // test starts with nothing installed and has to fetch the instance anew.
            ScriptRendering::ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
            Settings::ResetInstance();
        }
    };
}

TEST_F(ReflectionSystemsExportTests, TheEngineInstallsTheBuiltinSystemAndTicksItThroughTheWrapper)
{
    // Resetting marks the instance dirty, which forces the GetInstance below to ask the script
    // side.
    Settings::ResetInstance();
    ASSERT_TRUE(Settings::IsInstanceDirty());
    auto* wrapper = reinterpret_cast<ScriptRendering::ScriptableRuntimeReflectionSystemWrapper*>(Settings::GetInstance());
    ASSERT_NE(nullptr, wrapper);
    // Backs the reinterpret_cast above: the engine's opaque pointer is the same object that the
    // script property returns.
    EXPECT_EQ(wrapper, ScriptRendering::ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance());
    EXPECT_FALSE(Settings::IsInstanceDirty());
    // Nothing installed: the tick reports false.
    EXPECT_FALSE(Settings::TickRealtimeProbes(Settings::GetInstance()));
    // A null wrapper is accepted too and counts as nothing updated.
    EXPECT_FALSE(Settings::TickRealtimeProbes(nullptr));

    Settings::InstallBuiltinSystem();
    // The wrapper fetched earlier is still the current one, so the installation shows up in it
    // without another fetch.
    ASSERT_NE(nullptr, wrapper->GetImplementation());
    EXPECT_EQ(ScriptRendering::BuiltinRuntimeReflectionSystem::StaticClass(), wrapper->GetImplementation()->GetClass());
    // The built-in tick is the manager's update: nothing queued, so nothing finished.
    ASSERT_NE(nullptr, GetBuiltinRuntimeReflectionSystem());
    EXPECT_FALSE(Settings::TickRealtimeProbes(Settings::GetInstance()));
    EXPECT_FALSE(TickRealtimeReflectionProbes());
}

TEST_F(ReflectionSystemsExportTests, MarkingTheInstanceDirtyFetchesItAgain)
{
    // Fetching first clears the flag whatever state it was in, so the dirty state seen below can
    // only come from the script call.
    Settings::GetInstance();
    EXPECT_FALSE(Settings::IsInstanceDirty());
    // Through the script API's internal call.
    ScriptRendering::ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance();
    EXPECT_TRUE(Settings::IsInstanceDirty());
    // Fetching is what clears the flag again; the check before it only reads the flag.
    EXPECT_NE(nullptr, Settings::GetInstance());
    EXPECT_FALSE(Settings::IsInstanceDirty());
}

namespace
{
    // The script side's probe notice, destroying the probe's game object from inside it.
    class ProbeDestroyer : public Tarnix::Object
    {
        TARNIX_CLASS(ProbeDestroyer, Tarnix::Object)
    public:
        static void Heard(TrelmEngine::ReflectionProbe* probe, int32_t probeEvent)
        {
            // Counted before the filter, so events that destroy nothing are included in the total.
            ++s_Heard;
            if (probeEvent != s_DestroyOn || probe == nullptr)
                return;
            // Destroying the game object takes the probe with it while the engine code that raised
            // the event is still on the stack. That code must not use the probe once the notice
            // returns.
            if (auto* native = static_cast<::ReflectionProbe*>(probe->GetNativePointer()))
                GameObjectUtility::DestroyObjectFully(&native->GetGameObject());
        }
        // The event code to destroy on: the test uses 0 for added and 1 for removed, and -1
        // matches neither. It is static because Heard has no instance to read it from.
        static inline int32_t s_DestroyOn = -1;
        static inline int s_Heard = 0;
    };

    TrelmEngine::ReflectionProbe::ProbeChanged* DestroyerDelegate()
    {
        // The class is built once, on the first call, and later calls reuse it. Only the delegate
        // is made anew each time.
        static Tarnix::Class* const s_Class = [] {
            Tarnix::Image* image = Tarnix::Image::Create("ExportReflectionProbeTests.dll");
            return Tarnix::ClassBuilder<ProbeDestroyer>(image, "Game", "ProbeDestroyer").Method("Heard", &ProbeDestroyer::Heard).Get();
        }();
        // Heard is static, so the delegate has no target object. The 2 is the method's parameter
        // count.
        return static_cast<TrelmEngine::ReflectionProbe::ProbeChanged*>(
            Tarnix::Delegate::Create(TrelmEngine::ReflectionProbe::ProbeChanged::StaticClass(), nullptr, s_Class->FindOwnMethod("Heard", 2)));
    }
}

TEST_F(ReflectionSystemsExportTests, AProbeItsScriptEventsDestroyLeavesTheManagerConsistent)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    Tarnix::Collector::StoreReference(&TrelmEngine::ReflectionProbe::s_ProbeChanged, DestroyerDelegate());
    ProbeDestroyer::s_DestroyOn = 1;
    ProbeDestroyer::s_Heard = 0;
    // This probe stays alive throughout, so the later checks can tell removing one entry from
    // losing the whole list.
    GameObject& kept = NewGameObject("Kept");
    GameObjectUtility::AddComponents(kept, "ReflectionProbe", nullptr);
    GameObject& doomed = GameObjectUtility::CreateGameObject("Doomed", true, "Transform", "ReflectionProbe", nullptr);
    // The IDs are taken while the objects live, because the pointers and references dangle once
    // the event has destroyed them.
    const int32_t doomedID = doomed.GetInstanceID();
    auto* probe = static_cast<::ReflectionProbe*>(doomed.FindComponentByExactType(::ReflectionProbe::GetTypeStatic()));
    probe->SetMode(::ReflectionProbe::kModeRealtime);
    // With refresh left to scripting, it is the explicit RenderProbe call below that queues the
    // steps whose removal is checked later.
    probe->SetRefreshMode(::ReflectionProbe::kRefreshViaScripting);
    RenderTexture* realtime = CreateObjectFromCode<RenderTexture>();
    const int32_t realtimeID = realtime->GetInstanceID();
    probe->SetRealtimeTexture(realtime);
    manager.RenderProbe(*probe, ::ReflectionProbe::kSliceAllFacesAtOnce, 0, false);
    // Taken with both probes listed, so losing the doomed one must leave exactly one fewer.
    const size_t listed = manager.GetProbes().size();
    // One added event for each of the two probes. Neither destroys anything, since the code to
    // destroy on is 1 at this point.
    EXPECT_EQ(2, ProbeDestroyer::s_Heard) << "two added events";

    // Disabling raises the removed event, and its handler destroys the whole game object before
    // SetEnabled has returned. From here on, probe, doomed and realtime must not be used.
    probe->SetEnabled(false);
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
    EXPECT_EQ(nullptr, Object::IDToPointer(realtimeID)) << "the texture went with the probe";
    EXPECT_EQ(listed - 1, manager.GetProbes().size());
    EXPECT_TRUE(manager.GetTimeSlicedUpdates().empty()) << "its queued steps went with it";
    manager.UpdateProbeData();
    // After the rebuild only the kept probe has data.
    EXPECT_EQ(1u, manager.GetProbeData().size());

    // Destroyed by its added event: it is not listed and schedules nothing.
    ProbeDestroyer::s_DestroyOn = 0;
    // Created inactive, so the added event waits for Activate and the modes can be set first.
    GameObject& added = GameObjectUtility::CreateGameObject("Added", false, "Transform", "ReflectionProbe", nullptr);
    const int32_t addedID = added.GetInstanceID();
    auto* every = static_cast<::ReflectionProbe*>(added.FindComponentByExactType(::ReflectionProbe::GetTypeStatic()));
    every->SetMode(::ReflectionProbe::kModeRealtime);
    // A probe refreshed every frame would have work scheduled on being added, which makes the
    // empty update list below a real check.
    every->SetRefreshMode(::ReflectionProbe::kRefreshEveryFrame);
    added.Activate();
    EXPECT_EQ(nullptr, Object::IDToPointer(addedID));
    // The count is the same as before this probe: it came and went without leaving an entry.
    EXPECT_EQ(listed - 1, manager.GetProbes().size());
    EXPECT_TRUE(manager.GetImmediateUpdates().empty());
    // The hook is static, so it is cleared to keep probes in later tests from calling the
    // destroyer.
    TrelmEngine::ReflectionProbe::s_ProbeChanged = nullptr;
}
