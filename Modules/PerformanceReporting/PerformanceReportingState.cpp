/*
 * Decides when performance reporting runs, gathers frame statistics and queues the resulting
 * events. RegisterCallbacks hooks the state into the engine; the analytics session then calls
 * Start, which adds the scene-load and configuration listeners, and Stop, which takes them away.
 * Update adds a frame to the statistics, and scene or target-frame-rate changes pass through
 * SendRenderingInfo, which writes those statistics and resets them. Both optional events stay off
 * until OnConfigRead has asked the core whether they are enabled. Sending checks IsActive at the
 * time of the call, so a switch turned off takes effect without a Stop.
 */
#include "Modules/PerformanceReporting/PerformanceReportingState.h"

#include "Modules/PerformanceReporting/PerformanceCollectors.h"
#include "Modules/PerformanceReporting/PerformanceEvents.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/SceneLoadTimings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/SceneManager/TrelmScene.h"

using TrelmEngine::Analytics::GetTrelmAnalytics;
using TrelmEngine::Analytics::TrelmAnalytics;
namespace ContinuousEvent = TrelmEngine::Analytics::ContinuousEvent;

namespace
{
    constexpr const char* kSection = "performance";
    constexpr const char* kFrameDeltaEvent = "perf.framDeltaTimeMS.v1";

    // The section's switch; absent, the switch keeps its value.
    struct PerformanceSection
    {
        bool enabled = true;
        static const char* GetTypeString() { return "ConfigValue"; }
        void Transfer(JSONRead& transfer) { transfer.Transfer(enabled, "enabled"); }
    };

    // A missing scene is reported under the literal name "null", so the parameter is present in
    // either case.
    core::string SceneName(const TrelmScene* scene)
    {
        return scene != nullptr ? scene->GetName() : core::string("null");
    }

    core::string SceneNameOf(int32_t handle)
    {
        // The hook may be unset, and the lookup may find no scene for the handle; both end up as
        // "null".
        TrelmScene* (*lookup)(int32_t) = GetSceneRootHooks().sceneByHandle;
        return SceneName(lookup != nullptr ? lookup(handle) : nullptr);
    }

    PerformanceReportingState& StateOf(const void* state)
    {
        return *const_cast<PerformanceReportingState*>(static_cast<const PerformanceReportingState*>(state));
    }

    // These adapters drop the arguments the state has no use for and forward the rest. Their
    // signatures have to match the callback lists they are registered with.
    void UpdateServiceEnabledCallback(const void* state) { StateOf(state).UpdateServiceEnabled(); }
    void SessionStateCallback(const void* state, uint32_t sessionState, uint64_t, uint64_t, uint64_t, uint32_t) { StateOf(state).OnSessionStateChanged(sessionState); }
    void SceneUnloadedCallback(const void* state, int32_t handle) { StateOf(state).OnSceneUnloaded(handle); }
    void ActiveSceneChangedCallback(const void* state, TrelmScene* previous, TrelmScene* next) { StateOf(state).OnActiveSceneChanged(previous, next); }
    void ScenesMergedCallback(const void* state, TrelmScene* first, TrelmScene* second) { StateOf(state).OnScenesMerged(first, second); }
    void SceneAwakeCallback(const void* state, int32_t handle, AwakeFromLoadQueue&, int mode) { StateOf(state).OnSceneLoadedAfterAwake(handle, mode); }
    void SceneLoadTimingsCallback(const void* state, const SceneLoadTimings& timings, const char* name) { StateOf(state).OnSceneLoadTimings(timings, name); }
    void SectionCallback(const void* state, const core::string&, JSONRead& reader, bool, bool present) { StateOf(state).OnConfigRead(reader, present); }

    // Milliseconds to nanoseconds, truncated.
    uint64_t Nanoseconds(float milliseconds)
    {
        // Widened to double before scaling to keep precision, and converted to a signed integer
        // first so that a negative duration can be caught and become 0. For example, 16.5 ms gives
        // 16500000 ns.
        const int64_t ns = int64_t(double(milliseconds) * 1000000.0);
        return ns > 0 ? uint64_t(ns) : 0;
    }
}

// Either switch is enough. The settings are read on each call and nothing is cached, so a change
// shows up at the next check.
bool IsPerformanceReportingEnabled()
{
    const TrelmConnectSettings* settings = GetTrelmConnectSettings();
    return settings != nullptr && (settings->m_TrelmAnalyticsSettings.m_Enabled || settings->m_PerformanceReportingSettings.m_Enabled);
}

// Starting from the current rate keeps the first check from reporting a change that did not take
// place.
PerformanceReportingState::PerformanceReportingState()
    : m_LastTargetFrameRate(GetTargetFrameRate())
{
}

PerformanceReportingState::~PerformanceReportingState()
{
    UnregisterCallbacks();
}

// --- Callbacks ------------------------------------------------------------------------------------

void PerformanceReportingState::RegisterCallbacks()
{
    // The flag makes a second call harmless; without it each callback would be registered twice
    // and its events sent twice.
    if (m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = true;
    GlobalCallbacks& lists = GlobalCallbacks::Get();
    lists.BeforeGfxDeviceCreation().Register(&UpdateServiceEnabledCallback, this);
    GetAnalyticsSessionCallbacks().Register(&SessionStateCallback, this);
    lists.SceneUnloaded().Register(&SceneUnloadedCallback, this);
    lists.ActiveSceneChanged().Register(&ActiveSceneChangedCallback, this);
    lists.ScenesMerged().Register(&ScenesMergedCallback, this);
    lists.AfterSceneAwake().Register(&SceneAwakeCallback, this);
    m_FrameHookInstalled = true;
}

void PerformanceReportingState::UnregisterCallbacks()
{
    if (!m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = false;
    GlobalCallbacks& lists = GlobalCallbacks::Get();
    lists.BeforeGfxDeviceCreation().Unregister(&UpdateServiceEnabledCallback, this);
    GetAnalyticsSessionCallbacks().Unregister(&SessionStateCallback, this);
    lists.SceneUnloaded().Unregister(&SceneUnloadedCallback, this);
    lists.ActiveSceneChanged().Unregister(&ActiveSceneChangedCallback, this);
    lists.ScenesMerged().Unregister(&ScenesMergedCallback, this);
    lists.AfterSceneAwake().Unregister(&SceneAwakeCallback, this);
    m_FrameHookInstalled = false;
    // Stop comes last and has its own guard, so it also removes the scene-load and configuration
    // listeners if the session never reported a stop.
    Stop();
}

// --- Start and stop -------------------------------------------------------------------------------

bool PerformanceReportingState::IsActive() const
{
    // m_Started alone is not enough: the settings and the remote switch can change while the
    // session runs, and either one then silences reporting while the listeners stay registered.
    return m_Started && m_ReportingAllowed && IsPerformanceReportingEnabled() && m_RemoteSwitch;
}

void PerformanceReportingState::UpdateServiceEnabled()
{
    // The same conditions as IsActive without m_Started, because Start calls this before it sets
    // that flag and the core should learn the result even when Start then gives up.
    if (TrelmAnalytics* core = GetTrelmAnalytics())
        core->SetServiceEnabled(kSection, m_ReportingAllowed && IsPerformanceReportingEnabled() && m_RemoteSwitch);
}

void PerformanceReportingState::OnSessionStateChanged(uint32_t state)
{
    // Session states other than started and stopped are ignored.
    if (state == AnalyticsSessionService::kStarted)
        Start();
    else if (state == AnalyticsSessionService::kStopped)
        Stop();
}

void PerformanceReportingState::Start()
{
    if (m_Started)
        return;
    UpdateServiceEnabled();
    TrelmAnalytics* core = GetTrelmAnalytics();
    // Nothing has been registered yet at this point, so returning here leaves nothing to undo, and
    // a later start notification can try again.
    if (core == nullptr || !m_ReportingAllowed || !IsPerformanceReportingEnabled() || !m_RemoteSwitch)
        return;
    m_Started = true;
    GlobalCallbacks::Get().SceneLoadTimed().Register(&SceneLoadTimingsCallback, this);
    if (m_ConfigStore == nullptr)
    {
        m_ConfigStore = &core->GetConfigStore();
        // The reference keeps the store alive for as long as the section listener is registered in
        // it; Stop gives it back.
        m_ConfigStore->AddRef();
        m_ConfigStore->GetSectionCallbacks(kSection).Register(&SectionCallback, this);
    }
    // The first frame's duration is measured from here. With the initial 0.0 it would span the
    // whole time since start-up.
    m_LastUpdateTime = GetAnalyticsTimeSinceStartup();
    // The collectors come before the event, whose configuration names one of them.
    RegisterCollectors();
    ConfigureFrameDeltaEvent();
}

void PerformanceReportingState::Stop()
{
    if (!m_Started)
        return;
    m_Started = false;
    GlobalCallbacks::Get().SceneLoadTimed().Unregister(&SceneLoadTimingsCallback, this);
    if (m_ConfigStore != nullptr)
    {
        // Unregistered before Release, because that may drop the last reference and the store must
        // not be touched afterwards. Setting the pointer to null lets the next Start fetch and
        // register again.
        m_ConfigStore->GetSectionCallbacks(kSection).Unregister(&SectionCallback, this);
        m_ConfigStore->Release();
        m_ConfigStore = nullptr;
    }
}

// Called from Start after its null check on the core, which is why the pointer is used here
// unchecked. A restart registers the same names again, and the manager keeps the first factory of
// each.
void PerformanceReportingState::RegisterCollectors()
{
    ContinuousEvent::Manager& events = GetTrelmAnalytics()->GetContinuousEvents();
    RegisterFunctorCollector(events, "col_framDeltaTimeMS", &FrameDeltaTimeMs);
    RegisterFunctorCollector(events, "col_native_memory_used", &NativeMemoryUsed);
    RegisterFunctorCollector(events, "col_native_memory_reserved", &NativeMemoryReserved);
    RegisterFunctorCollector(events, "col_managed_memory_used", &ManagedHeapUsed);
    RegisterFunctorCollector(events, "col_managed_memory_reserved", &ManagedHeapReserved);
}

// Created disabled at every start; only a later configuration runs it.
void PerformanceReportingState::ConfigureFrameDeltaEvent()
{
    ContinuousEvent::Manager& events = GetTrelmAnalytics()->GetContinuousEvents();
    EventDataConfig config;
    // Must be spelled exactly like the name in RegisterCollectors, since the collector is looked
    // up by this string.
    config.collector_name = "col_framDeltaTimeMS";
    config.interval = 0.0f;
    config.period = 300.0f;
    config.custom = false;
    const core::string name(kFrameDeltaEvent);
    events.ConfigureEvent(name, false, config);
    auto* event = static_cast<ContinuousEvent::EventDataT<unsigned long long>*>(events.FindEventData(name));
    // The static_cast above checks nothing, so the type tag has to confirm that the values are
    // unsigned long long before the typed thresholds are set. The type follows from
    // FrameDeltaTimeMs's return type; changing one means changing the other.
    if (event == nullptr || event->GetTypeTag() != ContinuousEvent::EventDataT<unsigned long long>::TypeTag())
        return;
    // 1000 / f milliseconds for f = 1, 4, 7, 15, 30, 45, 60, 90, 120 frames a second.
    static const unsigned long long kThresholds[] = {1000, 250, 142, 66, 33, 22, 16, 11, 8};
    // The thresholds are whole milliseconds with the fraction dropped: 1000 / 7 is 142.86 and
    // becomes 142, 1000 / 120 is 8.33 and becomes 8.
    event->SetThresholds(int32_t(sizeof(kThresholds) / sizeof(kThresholds[0])), kThresholds);
}

void PerformanceReportingState::OnConfigRead(JSONRead& reader, bool present)
{
    if (TrelmAnalytics* core = GetTrelmAnalytics())
    {
        // Refreshed even when the "performance" section is absent, because these two answers come
        // from the core and not from the section.
        m_SceneLoadEventEnabled = core->IsEventEnabled(core::string("perf.sceneLoadingTime.v1"));
        m_RenderingInfoEventEnabled = core->IsEventEnabled(core::string("perf.renderingInfo.v3"));
    }
    if (!present)
        return;
    PerformanceSection section;
    // Seeded with the current value, so a section without "enabled" changes nothing: a switch that
    // is off stays off instead of returning to the struct's default of true.
    section.enabled = m_RemoteSwitch;
    reader.Transfer(section, kSection);
    m_RemoteSwitch = section.enabled;
}

// --- Frames and events ----------------------------------------------------------------------------

void PerformanceReportingState::Update()
{
    if (!IsActive())
        return;
    // Runs before AddFrame, so a rate change closes the statistics with the frames up to the
    // previous one, and the present frame opens the new set.
    CheckTargetFrameRate();
    const double now = GetAnalyticsTimeSinceStartup();
    // Without a valid graphics device the frame is still counted, with zero draw calls and
    // batches.
    uint64_t drawCalls = 0;
    uint64_t batches = 0;
    if (IsGfxDeviceValid())
    {
        // The counters of the frame before: the device clears them as each frame ends.
        const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        drawCalls = stats.lastFrameDrawCalls;
        batches = stats.lastFrameBatches;
    }
    // The subtraction is done in double and only the small difference is narrowed to float;
    // narrowing the clock values first would lose precision as the run gets longer.
    m_FrameStatistics.AddFrame(float(now - m_LastUpdateTime), GetTargetFrameRate(), drawCalls, batches);
    m_LastUpdateTime = now;
}

void PerformanceReportingState::CheckTargetFrameRate()
{
    const int32_t target = GetTargetFrameRate();
    // While the event is disabled the stored rate is left alone. If the target goes from 30 to 60
    // in that time, the first check after enabling still sends an event with 30 as the previous
    // rate.
    if (!m_RenderingInfoEventEnabled || target == m_LastTargetFrameRate)
        return;
    const int32_t previous = m_LastTargetFrameRate;
    // Must be updated before sending: SendRenderingInfo calls back into this method, and with the
    // old value still stored the two would call each other without end.
    m_LastTargetFrameRate = target;
    RenderingInfoEvent2 event;
    event.AddParam("ctx_name", "changed_target_frame_rate");
    event.AddParam("ctx_prev_frame_rate", previous);
    SendRenderingInfo(event);
}

void PerformanceReportingState::SendRenderingInfo(RenderingInfoEvent2& event)
{
    if (!IsActive())
        return;
    // A pending rate change goes out first as an event of its own and takes the statistics
    // gathered so far. The caller's event then carries freshly reset ones, so no frame is reported
    // twice.
    CheckTargetFrameRate();
    m_FrameStatistics.Write(event, GetTargetFrameRate());
    // The reset does not wait for the queue's answer, so the frames are gone from the statistics
    // even if the event is not accepted.
    m_FrameStatistics.Reset();
    Queue(event, 3);
}

void PerformanceReportingState::SendStartupTime(const uint64_t* timestamps)
{
    if (!IsActive())
        return;
    StartupTimeEvent event;
    // The indices follow the order of PerformanceReportingManager::Timestamp, from kGfxBeforeInit
    // at 0 to kSplashDone at 10. Reordering that enum or inserting a moment would shift times into
    // the wrong fields without a compile error.
    event.SetGraphicsTimes(timestamps[0], timestamps[1], timestamps[2]);
    event.SetScriptingTimes(timestamps[3], timestamps[4]);
    event.SetSceneTimes(timestamps[5], timestamps[6], timestamps[7]);
    event.SetSplashTimes(timestamps[8], timestamps[9], timestamps[10]);
    Queue(event, 1);
}

void PerformanceReportingState::OnSceneLoadTimings(const SceneLoadTimings& timings, const char* sceneName)
{
    // Loads with a negative build index are not reported; index 0 is a valid scene and is sent.
    if (!IsActive() || timings.buildIndex < 0 || !m_SceneLoadEventEnabled)
        return;
    SceneLoadTimeEvent event;
    event.Set(sceneName, timings.buildIndex, Nanoseconds(timings.background), Nanoseconds(timings.integration), Nanoseconds(timings.timeSlicedIntegration), Nanoseconds(timings.total));
    Queue(event, 1);
}

// False when there is no core or the core refuses the event. The version must agree with the event
// names asked about in OnConfigRead: 3 for "renderingInfo", 1 for "sceneLoadingTime".
bool PerformanceReportingState::Queue(TrelmEngine::Analytics::BaseAnalyticsEvent& event, uint32_t version)
{
    TrelmAnalytics* core = GetTrelmAnalytics();
    return core != nullptr && core->QueueEvent(event, "perf", version, false, false);
}

// --- Scenes ---------------------------------------------------------------------------------------

void PerformanceReportingState::OnSceneUnloaded(int32_t handle)
{
    // Checked first so that a disabled event costs no scene lookup or string building. The other
    // scene handlers do the same and leave the IsActive check to SendRenderingInfo.
    if (!m_RenderingInfoEventEnabled)
        return;
    RenderingInfoEvent2 event;
    event.AddParam("ctx_name", "unload_scene");
    event.AddParam("ctx_scene", SceneNameOf(handle).c_str());
    SendRenderingInfo(event);
}

void PerformanceReportingState::OnActiveSceneChanged(TrelmScene* previous, TrelmScene* next)
{
    if (!m_RenderingInfoEventEnabled)
        return;
    RenderingInfoEvent2 event;
    event.AddParam("ctx_name", "change_active_scene");
    // Either scene may be null here, for example when there was no active scene before; SceneName
    // turns that into "null".
    event.AddParam("ctx_prev_scene", SceneName(previous).c_str());
    event.AddParam("ctx_new_scene", SceneName(next).c_str());
    SendRenderingInfo(event);
}

void PerformanceReportingState::OnScenesMerged(TrelmScene* first, TrelmScene* second)
{
    if (!m_RenderingInfoEventEnabled)
        return;
    RenderingInfoEvent2 event;
    event.AddParam("ctx_name", "merge_scenes");
    event.AddParam("ctx_scene1", SceneName(first).c_str());
    event.AddParam("ctx_scene2", SceneName(second).c_str());
    SendRenderingInfo(event);
}

void PerformanceReportingState::OnSceneLoadedAfterAwake(int32_t handle, int loadMode)
{
    if (!m_RenderingInfoEventEnabled)
        return;
    RenderingInfoEvent2 event;
    event.AddParam("ctx_name", "scene_loaded_after_awake");
    event.AddParam("ctx_scene", SceneNameOf(handle).c_str());
    // The load mode is sent as text, so an unknown number arrives as "null" and the event still
    // goes out.
    event.AddParam("ctx_mode", LoadModeName(loadMode));
    SendRenderingInfo(event);
}

const char* PerformanceReportingState::LoadModeName(int loadMode)
{
    // The position in the table is the mode number, so the order matters and new names belong at
    // the end.
    static const char* const kNames[] = {"scene_load", "scene_load_additive", "scene_load_first_scene", "scene_open_editor", "scene_open_editor_playmode", "scene_open_additive_editor"};
    // The upper bound comes from the table's size and grows with it. Mode 3 gives
    // "scene_open_editor", while -1 and 6 give "null".
    return loadMode >= 0 && loadMode < int(sizeof(kNames) / sizeof(kNames[0])) ? kNames[loadMode] : "null";
}
