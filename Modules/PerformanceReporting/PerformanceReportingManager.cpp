/*
 * Turns engine callbacks into a table of start-up timestamps and hands that table to the reporting
 * state once the first scene is done. Create makes the single instance and hooks it into the
 * callback lists, and each callback then finds the instance through its user-data pointer, or
 * through s_Instance for the splash screen. Recording does not depend on reporting being active;
 * that is checked when the event is sent. Destroy unhooks everything before the instance goes
 * away, so no list keeps a pointer to it.
 */
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Modules/PerformanceReporting/PerformanceReportingManager"

namespace
{
    PerformanceReportingManager* s_Instance = nullptr;

    // The lists hand user data back as a const pointer. Casting the const away is valid because
    // InstallCallbacks registered a non-const this.
    PerformanceReportingManager& ManagerOf(const void* manager)
    {
        return *const_cast<PerformanceReportingManager*>(static_cast<const PerformanceReportingManager*>(manager));
    }

    // Each moment gets its own instantiation, so the function itself tells which slot to fill and
    // the user data can stay the plain manager pointer.
    template<PerformanceReportingManager::Timestamp Which>
    void Record(const void* manager)
    {
        ManagerOf(manager).RecordTimestamp(Which);
    }

    void RecordSceneInit(const void* manager, int32_t, AwakeFromLoadQueue&, int)
    {
        ManagerOf(manager).RecordTimestamp(PerformanceReportingManager::kSceneInit);
    }

    void FirstSceneDone(const void* manager, int32_t, AwakeFromLoadQueue&, int)
    {
        ManagerOf(manager).OnFirstSceneDone();
    }

    // The splash screen's list takes no user data: the one instance.
    void RecordSplashState(int32_t state)
    {
        if (s_Instance == nullptr)
            return;
        // States other than these three leave the table untouched.
        if (state == kSplashShowingLogos)
            s_Instance->RecordTimestamp(PerformanceReportingManager::kSplashBegin);
        else if (state == kSplashFadingOut)
            s_Instance->RecordTimestamp(PerformanceReportingManager::kSplashFadingOut);
        else if (state == kSplashFinished)
            s_Instance->RecordTimestamp(PerformanceReportingManager::kSplashDone);
    }
}

void PerformanceReportingManager::Create()
{
    if (s_Instance != nullptr)
        return;
    // The pointer is set before the callbacks are installed because RecordSplashState reaches the
    // manager through it.
    s_Instance = TRELM_NEW(PerformanceReportingManager, kMemCloudService)();
    s_Instance->InstallCallbacks();
}

void PerformanceReportingManager::Destroy()
{
    if (s_Instance == nullptr)
        return;
    PerformanceReportingManager* instance = s_Instance;
    instance->UninstallCallbacks();
    // Cleared before the delete, so Get returns null while the destructor runs. The destructor's
    // own UninstallCallbacks then finds the flag already false and does nothing.
    s_Instance = nullptr;
    TRELM_DELETE(instance, kMemCloudService);
}

PerformanceReportingManager* PerformanceReportingManager::Get()
{
    return s_Instance;
}

PerformanceReportingManager::~PerformanceReportingManager()
{
    UninstallCallbacks();
}

void PerformanceReportingManager::InstallCallbacks()
{
    if (m_CallbacksInstalled)
        return;
    m_CallbacksInstalled = true;
    GlobalCallbacks& lists = GlobalCallbacks::Get();
    lists.BeforeGfxDeviceCreation().Register(&Record<kGfxBeforeInit>, this);
    lists.AfterEngineGraphics().Register(&Record<kGfxInitialized>, this);
    lists.AfterPlayerGraphics().Register(&Record<kGfxDone>, this);
    lists.ScriptAssembliesLoaded().Register(&Record<kAssembliesDone>, this);
    lists.ScriptsLoaded().Register(&Record<kDomainDone>, this);
    lists.BeforeFirstSceneLoad().Register(&Record<kFirstScene>, this);
    lists.BeforeSceneAwake().Register(&RecordSceneInit, this);
    lists.AfterSceneAwake().Register(&FirstSceneDone, this);
    // A failed registration costs just the splash moments: their slots stay 0 and the start-up
    // event omits them.
    if (!AddSplashScreenStateCallback(&RecordSplashState))
        TRELM_ERROR("The splash screen's callback list is full: performance reporting records no splash times");
    m_State.RegisterCallbacks();
}

void PerformanceReportingManager::UninstallCallbacks()
{
    if (!m_CallbacksInstalled)
        return;
    m_CallbacksInstalled = false;
    GlobalCallbacks& lists = GlobalCallbacks::Get();
    // Function and user data must both match the pair given to Register, so a change in
    // InstallCallbacks needs the same change here.
    lists.BeforeGfxDeviceCreation().Unregister(&Record<kGfxBeforeInit>, this);
    lists.AfterEngineGraphics().Unregister(&Record<kGfxInitialized>, this);
    lists.AfterPlayerGraphics().Unregister(&Record<kGfxDone>, this);
    lists.ScriptAssembliesLoaded().Unregister(&Record<kAssembliesDone>, this);
    lists.ScriptsLoaded().Unregister(&Record<kDomainDone>, this);
    lists.BeforeFirstSceneLoad().Unregister(&Record<kFirstScene>, this);
    lists.BeforeSceneAwake().Unregister(&RecordSceneInit, this);
    lists.AfterSceneAwake().Unregister(&FirstSceneDone, this);
    RemoveSplashScreenStateCallback(&RecordSplashState);
    m_State.UnregisterCallbacks();
}

void PerformanceReportingManager::RecordTimestamp(Timestamp which)
{
    const double seconds = GetAnalyticsTimeSinceStartup();
    // Truncates to whole microseconds: 1.5 seconds is stored as 1500000. A clock at or below zero
    // stores 0, which the event treats as a moment that did not happen.
    m_Timestamps[which] = seconds > 0.0 ? uint64_t(seconds * 1000000.0) : 0;
}

void PerformanceReportingManager::OnFirstSceneDone()
{
    if (m_StartupEventSent)
        return;
    // Set before sending and whatever the outcome: if reporting is not active at this point, the
    // event is dropped and later scenes do not retry it. Splash moments that come after this call
    // are still recorded but are not in the event.
    m_StartupEventSent = true;
    RecordTimestamp(kSceneDone);
    m_State.SendStartupTime(m_Timestamps);
}
