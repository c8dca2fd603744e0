#include "Modules/TrelmAnalytics/TrelmAnalyticsModule.h"

#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"
#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"
#include "Modules/TrelmAnalytics/TrelmAnalyticsScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

using TrelmEngine::Analytics::GetTrelmAnalytics;
using TrelmEngine::Analytics::SetTrelmAnalytics;
using TrelmEngine::Analytics::TrelmAnalytics;

namespace
{
    void AnalyticsCoreStatsUpdateCell(const ModuleFrame&)
    {
        if (TrelmAnalytics* core = GetTrelmAnalytics())
            core->Update();
    }

    // What the scripts hear: the session's changes and the remote settings' three notices, through
    // the module's invokers (which skip a method the script API has not built).
    void TellScriptsSessionChanged(uint32_t state, uint64_t sessionId, uint64_t elapsedMs, bool newSession)
    {
        Invoke_AnalyticsSessionInfo_CallSessionStateChanged(int32_t(state), int64_t(sessionId), int64_t(elapsedMs), newSession, nullptr);
    }

    const RemoteSettingsCalls kRemoteSettingsCalls = {
        .updated = [](bool responded) { Invoke_RemoteSettings_RemoteSettingsUpdated(responded, nullptr); },
        .beforeFetch = [] { Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(nullptr); },
        .updateCompleted = [](bool responded, bool changed, int32_t code) { Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(responded, changed, code, nullptr); },
    };

    const ModuleCell kCells[] = {
        {"EarlyUpdate/AnalyticsCoreStatsUpdate", &AnalyticsCoreStatsUpdateCell},
    };
}

const ModuleDescriptor kTrelmAnalyticsModule = {.name = "TrelmAnalytics",
                                                .linkedRank = 11,
                                                .load = &LoadTrelmAnalyticsModule,
                                                .unload = &UnloadTrelmAnalyticsModule,
                                                .cells = kCells,
                                                .cellCount = 1};

void LoadTrelmAnalyticsModule()
{
    if (GetTrelmAnalytics() != nullptr)
        return;
    SetAnalyticsSessionScriptNotice(&TellScriptsSessionChanged);
    TrelmEngine::Analytics::AnalyticsCoreStats::SetRemoteSettingsCalls(kRemoteSettingsCalls);
    AnalyticsSessionService* session = TRELM_NEW(AnalyticsSessionService, kMemCloudService)();
    SetAnalyticsSessionService(session);
    session->Attach();
    TrelmAnalytics* core = TRELM_NEW(TrelmAnalytics, kMemCloudService)();
    SetTrelmAnalytics(core);
    SetIAnalytics(core);
    core->Initialize();
    CrashReporter::Create();
}

void UnloadTrelmAnalyticsModule()
{
    CrashReporter::Destroy();
    TrelmAnalytics* core = GetTrelmAnalytics();
    if (core == nullptr)
        return;
    // Nothing reaches the core through the interface once it goes.
    SetIAnalytics(nullptr);
    core->End();
    SetTrelmAnalytics(nullptr);
    TRELM_DELETE(core, kMemCloudService);
    if (AnalyticsSessionService* session = GetAnalyticsSessionService())
    {
        session->Detach();
        SetAnalyticsSessionService(nullptr);
        TRELM_DELETE(session, kMemCloudService);
    }
    SetAnalyticsSessionScriptNotice(nullptr);
    TrelmEngine::Analytics::AnalyticsCoreStats::SetRemoteSettingsCalls(RemoteSettingsCalls{});
}
