#pragma once
// The C record XR plug-ins reach the statistics through (published under the statistics GUID),
// in record order. Codes: 0 success, 2 invalid argument; RegisterStatDefinition answers the
// statistic's index, or 0xFFFFFFFF. Binary interface: the order stays as it is.

#include <cstdint>

struct XRStatsInterface
{
    int32_t (*RegisterStatsSource)(void* handle);
    // Flag bit 0: zeroed at every frame start.
    uint32_t (*RegisterStatDefinition)(void* handle, const char* name, uint32_t flags);
    int32_t (*SetStat)(uint32_t index, float value);
    int32_t (*IncrementStat)(uint32_t index, float delta);
    int32_t (*UnregisterStatsSource)(void* handle);
};
