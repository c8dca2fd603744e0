#pragma once
// The performance-reporting module's row: its load makes the one PerformanceReportingManager
// (every callback installed; nothing is measured until the analytics session starts reporting),
// its unload removes it. Its cell "EarlyUpdate/PerformanceAnalyticsUpdate" is the frame hook.
#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kPerformanceReportingModule;

void LoadPerformanceReportingModule();
void UnloadPerformanceReportingModule();
