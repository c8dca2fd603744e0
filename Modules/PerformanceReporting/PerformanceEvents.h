#pragma once
// Performance reporting's own analytics events, queued with the prefix "perf":
//   StartupTimeEvent ... "startupTime" v1, the start-up timeline once per run (microseconds since
//                        start-up; a moment that never happened is left out)
//   SceneLoadTimeEvent . "sceneLoadingTime" v1, one scene load's four durations in nanoseconds
//   RenderingInfoEvent2  "renderingInfo" v3, a scene or target-frame-rate change and the frame
//                        statistics since the last one (its parameters, written by the state)
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"

#include <cstdint>

class StartupTimeEvent : public TrelmEngine::Analytics::BaseAnalyticsEvent
{
public:
    StartupTimeEvent() : BaseAnalyticsEvent("startupTime", 1) {}

    void SetGraphicsTimes(uint64_t beforeInit, uint64_t initialized, uint64_t done);
    void SetScriptingTimes(uint64_t assembliesDone, uint64_t domainDone);
    void SetSceneTimes(uint64_t firstScene, uint64_t sceneInit, uint64_t sceneDone);
    void SetSplashTimes(uint64_t begin, uint64_t fadingOut, uint64_t done);

    void WriteFields(JSONWrite& writer) override;

private:
    uint64_t m_GfxBeforeInit = 0;
    uint64_t m_GfxInitialized = 0;
    uint64_t m_GfxDone = 0;
    uint64_t m_AssembliesDone = 0;
    uint64_t m_DomainDone = 0;
    uint64_t m_FirstScene = 0;
    uint64_t m_SceneInit = 0;
    uint64_t m_SceneDone = 0;
    uint64_t m_SplashBegin = 0;
    uint64_t m_SplashFadingOut = 0;
    uint64_t m_SplashDone = 0;
};

class SceneLoadTimeEvent : public TrelmEngine::Analytics::BaseAnalyticsEvent
{
public:
    SceneLoadTimeEvent() : BaseAnalyticsEvent("sceneLoadingTime", 0) {}

    // Durations in nanoseconds.
    void Set(const char* sceneName, int32_t sceneIndex, uint64_t background, uint64_t integrate, uint64_t timeSlicedIntegrate, uint64_t total);

    void WriteFields(JSONWrite& writer) override;

private:
    core::string m_SceneName;
    int32_t m_SceneIndex = 0;
    uint64_t m_BackgroundTime = 0;
    uint64_t m_IntegrateTime = 0;
    uint64_t m_TimeSlicedIntegrateTime = 0;
    uint64_t m_TotalTime = 0;
};

class RenderingInfoEvent2 : public TrelmEngine::Analytics::BaseAnalyticsEventWithParam
{
public:
    RenderingInfoEvent2() : BaseAnalyticsEventWithParam("renderingInfo", 0) {}
};
