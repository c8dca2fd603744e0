/*
 * Stores measured times in two analytics events and writes them as JSON fields when an event is
 * serialized. The setters just copy values into members, so they must run before WriteFields,
 * which lets the base class write its own fields first. The two events treat zero differently: the
 * start-up event leaves a zero moment out, while the scene-load event writes all its values, zeros
 * included.
 */
#include "Modules/PerformanceReporting/PerformanceEvents.h"

namespace
{
    // Zero stands for a moment that was not recorded. With m_SplashBegin at 0 the key
    // "splash_begin" is missing from the output, while 250000 is written as it is, so a reader can
    // tell an absent moment from an early one.
    void WriteIfHappened(JSONWrite& writer, uint64_t value, const char* key)
    {
        if (value != 0)
            writer.Transfer(value, key);
    }
}

void StartupTimeEvent::SetGraphicsTimes(uint64_t beforeInit, uint64_t initialized, uint64_t done)
{
    m_GfxBeforeInit = beforeInit;
    m_GfxInitialized = initialized;
    m_GfxDone = done;
}

void StartupTimeEvent::SetScriptingTimes(uint64_t assembliesDone, uint64_t domainDone)
{
    m_AssembliesDone = assembliesDone;
    m_DomainDone = domainDone;
}

void StartupTimeEvent::SetSceneTimes(uint64_t firstScene, uint64_t sceneInit, uint64_t sceneDone)
{
    m_FirstScene = firstScene;
    m_SceneInit = sceneInit;
    m_SceneDone = sceneDone;
}

void StartupTimeEvent::SetSplashTimes(uint64_t begin, uint64_t fadingOut, uint64_t done)
{
    m_SplashBegin = begin;
    m_SplashFadingOut = fadingOut;
    m_SplashDone = done;
}

void StartupTimeEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    WriteIfHappened(writer, m_GfxBeforeInit, "gfx_before_init");
    WriteIfHappened(writer, m_GfxInitialized, "gfx_initialized");
    WriteIfHappened(writer, m_GfxDone, "gfx_done");
    WriteIfHappened(writer, m_AssembliesDone, "assemblies_done");
    WriteIfHappened(writer, m_DomainDone, "domain_done");
    WriteIfHappened(writer, m_FirstScene, "first_scene");
    WriteIfHappened(writer, m_SceneInit, "scene_init");
    WriteIfHappened(writer, m_SceneDone, "scene_done");
    WriteIfHappened(writer, m_SplashBegin, "splash_begin");
    WriteIfHappened(writer, m_SplashFadingOut, "splash_fading_out");
    WriteIfHappened(writer, m_SplashDone, "splash_done");
}

void SceneLoadTimeEvent::Set(const char* sceneName, int32_t sceneIndex, uint64_t background, uint64_t integrate, uint64_t timeSlicedIntegrate, uint64_t total)
{
    // A null name becomes an empty string, because building a string from a null pointer is not
    // allowed.
    m_SceneName = sceneName != nullptr ? sceneName : "";
    m_SceneIndex = sceneIndex;
    m_BackgroundTime = background;
    m_IntegrateTime = integrate;
    m_TimeSlicedIntegrateTime = timeSlicedIntegrate;
    m_TotalTime = total;
}

void SceneLoadTimeEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    writer.Transfer(m_SceneName, "scene_name");
    writer.Transfer(m_SceneIndex, "scene_index");
    // Durations are written even when zero, since a phase that took no time is still a valid
    // measurement here.
    writer.Transfer(m_BackgroundTime, "background_time");
    writer.Transfer(m_IntegrateTime, "integrate_time");
    writer.Transfer(m_TimeSlicedIntegrateTime, "ts_integrate_time");
    writer.Transfer(m_TotalTime, "total_time");
}
