#pragma once
// What performance reporting measures and when it sends. Reporting is active while it was started
// by the analytics session, is allowed, the connected settings enable analytics or performance
// reporting, and the server's "performance" section leaves its switch on. Started, every frame
// feeds the frame statistics; every scene change and target-frame-rate change (once the server's
// configuration enables "perf.renderingInfo.v3") sends them and they restart; every scene load
// sends "perf.sceneLoadingTime.v1" when enabled. Everything is queued through the analytics core.
// Main thread.
#include "Modules/PerformanceReporting/FrameStatistics.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class AnalyticsConfigStore;
class AwakeFromLoadQueue;
class JSONRead;
class RenderingInfoEvent2;
class TrelmScene;
struct SceneLoadTimings;

namespace TrelmEngine::Analytics
{
    class BaseAnalyticsEvent;
}

// The connected settings exist and enable analytics or performance reporting.
bool IsPerformanceReportingEnabled();

class PerformanceReportingState
{
public:
    PerformanceReportingState();
    ~PerformanceReportingState();
    PerformanceReportingState(const PerformanceReportingState&) = delete;
    PerformanceReportingState& operator=(const PerformanceReportingState&) = delete;

    // The engine's callback lists and the frame hook; Unregister also stops.
    void RegisterCallbacks();
    void UnregisterCallbacks();
    bool IsFrameHookInstalled() const { return m_FrameHookInstalled; }

    // Tells the core whether the service "performance" is on.
    void UpdateServiceEnabled();
    // Session state 1 starts, 0 stops.
    void OnSessionStateChanged(uint32_t state);
    void Start();
    void Stop();
    // The listener of the configuration section "performance".
    void OnConfigRead(JSONRead& reader, bool present);

    // The frame hook ("EarlyUpdate/PerformanceAnalyticsUpdate").
    void Update();
    // A changed target frame rate sends its own "renderingInfo" (when enabled).
    void CheckTargetFrameRate();
    // The statistics into the event, then reset, then queued; dropped while not active.
    void SendRenderingInfo(RenderingInfoEvent2& event);
    // The eleven start-up timestamps (microseconds since start-up) as "perf.startupTime.v1".
    void SendStartupTime(const uint64_t* timestamps);
    void OnSceneLoadTimings(const SceneLoadTimings& timings, const char* sceneName);

    // The scene handlers (each sends when the rendering-info event is enabled).
    void OnSceneUnloaded(int32_t handle);
    void OnActiveSceneChanged(TrelmScene* previous, TrelmScene* next);
    void OnScenesMerged(TrelmScene* first, TrelmScene* second);
    void OnSceneLoadedAfterAwake(int32_t handle, int loadMode);

    bool IsActive() const;
    bool IsStarted() const { return m_Started; }
    bool IsRemoteSwitchOn() const { return m_RemoteSwitch; }
    bool IsSceneLoadEventEnabled() const { return m_SceneLoadEventEnabled; }
    bool IsRenderingInfoEventEnabled() const { return m_RenderingInfoEventEnabled; }
    const FrameStatistics& GetFrameStatistics() const { return m_FrameStatistics; }

    // The name of a scene load mode number ("scene_load", ...), "null" outside 0..5.
    static const char* LoadModeName(int loadMode);

private:
    bool Queue(TrelmEngine::Analytics::BaseAnalyticsEvent& event, uint32_t version);
    void RegisterCollectors();
    void ConfigureFrameDeltaEvent();

    bool m_Started = false;
    bool m_ReportingAllowed = true;
    bool m_SceneLoadEventEnabled = false;
    bool m_RenderingInfoEventEnabled = false;
    AnalyticsConfigStore* m_ConfigStore = nullptr;
    bool m_RemoteSwitch = true;
    FrameStatistics m_FrameStatistics;
    int32_t m_LastTargetFrameRate;
    double m_LastUpdateTime = 0.0; // seconds since start-up
    bool m_CallbacksRegistered = false;
    bool m_FrameHookInstalled = false;
};
