#pragma once
// The analytics module's row: its load makes the session service (attached to the player's life
// cycle) and the core, publishes the core as IAnalytics and sets it up, then makes the crash
// reporter; its unload undoes that in reverse. Its cell "EarlyUpdate/AnalyticsCoreStatsUpdate" is the core's per-frame step.
#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kTrelmAnalyticsModule;

void LoadTrelmAnalyticsModule();
void UnloadTrelmAnalyticsModule();
