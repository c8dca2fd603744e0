/*
 * Ties the performance-reporting manager to the module system: load creates it, unload destroys
 * it, and a cell run in the frame loop drives its state. The cell looks the manager up on each
 * call and does nothing when there is none or when the state's frame hook is off.
 */
#include "Modules/PerformanceReporting/PerformanceReportingModule.h"

#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

namespace
{
    void PerformanceAnalyticsUpdateCell(const ModuleFrame&)
    {
        PerformanceReportingManager* manager = PerformanceReportingManager::Get();
        if (manager != nullptr && manager->GetState().IsFrameHookInstalled())
            manager->GetState().Update();
    }

    const ModuleCell kCells[] = {
        {"EarlyUpdate/PerformanceAnalyticsUpdate", &PerformanceAnalyticsUpdateCell},
    };
}

// cellCount must equal the number of entries in kCells, so adding a cell means raising it too.
const ModuleDescriptor kPerformanceReportingModule = {.name = "PerformanceReporting",
                                                      .linkedRank = 22,
                                                      .load = &LoadPerformanceReportingModule,
                                                      .unload = &UnloadPerformanceReportingModule,
                                                      .cells = kCells,
                                                      .cellCount = 1};

void LoadPerformanceReportingModule()
{
    PerformanceReportingManager::Create();
}

void UnloadPerformanceReportingModule()
{
    PerformanceReportingManager::Destroy();
}
