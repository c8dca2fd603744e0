#include "Modules/TrelmAnalytics/TrelmAnalyticsModule.h"

#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"
#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"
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

    const ModuleCell kCells[] = {
        {"EarlyUpdate/AnalyticsCoreStatsUpdate", &AnalyticsCoreStatsUpdateCell},
    };
}

const ModuleDescriptor kTrelmAnalyticsModule = {
    .name = "TrelmAnalytics", .load = &LoadTrelmAnalyticsModule, .unload = &UnloadTrelmAnalyticsModule, .cells = kCells, .cellCount = 1};

void LoadTrelmAnalyticsModule()
{
    if (GetTrelmAnalytics() != nullptr)
        return;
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
    core->Shutdown();
    core->Stop();
    SetTrelmAnalytics(nullptr);
    TRELM_DELETE(core, kMemCloudService);
    if (AnalyticsSessionService* session = GetAnalyticsSessionService())
    {
        session->Detach();
        SetAnalyticsSessionService(nullptr);
        TRELM_DELETE(session, kMemCloudService);
    }
}
