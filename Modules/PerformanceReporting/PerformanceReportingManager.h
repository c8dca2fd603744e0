#pragma once
// Performance reporting's one instance: the start-up timeline (recorded from module start on,
// whether or not reporting runs) and the reporting state. Create installs every callback,
// Destroy removes them. The start-up event is tried once, when the first scene has run its
// awake calls. Main thread.
#include "Modules/PerformanceReporting/PerformanceReportingState.h"

#include <cstdint>

class PerformanceReportingManager
{
public:
    // The start-up moments, in the event's order.
    enum Timestamp
    {
        kGfxBeforeInit,
        kGfxInitialized,
        kGfxDone,
        kAssembliesDone,
        kDomainDone,
        kFirstScene,
        kSceneInit,
        kSceneDone,
        kSplashBegin,
        kSplashFadingOut,
        kSplashDone,
        kTimestampCount
    };

    // Nothing when it exists already.
    static void Create();
    static void Destroy();
    static PerformanceReportingManager* Get();

    void InstallCallbacks();
    void UninstallCallbacks();

    // The analytics clock now, in microseconds, into that moment (the newest time wins).
    void RecordTimestamp(Timestamp which);
    // "scene_done" and the start-up event, the first time only.
    void OnFirstSceneDone();

    PerformanceReportingState& GetState() { return m_State; }
    uint64_t GetTimestamp(Timestamp which) const { return m_Timestamps[which]; }
    bool IsStartupEventSent() const { return m_StartupEventSent; }

    // Made and destroyed by Create and Destroy only.
    PerformanceReportingManager() = default;
    ~PerformanceReportingManager();
    PerformanceReportingManager(const PerformanceReportingManager&) = delete;
    PerformanceReportingManager& operator=(const PerformanceReportingManager&) = delete;

private:

    bool m_CallbacksInstalled = false;
    bool m_StartupEventSent = false;
    PerformanceReportingState m_State;
    uint64_t m_Timestamps[kTimestampCount] = {};
};
