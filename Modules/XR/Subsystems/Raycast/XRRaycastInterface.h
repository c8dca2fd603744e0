#pragma once
// The raycast kind's C records and interface as plug-ins see them. Binary interface: layouts and
// orders stay as they are.

#include "Modules/XR/Subsystems/XRTrackables.h"
#include "Modules/XR/XRLifecycle.h"

#include <cstddef>
#include <cstdint>

// One hit (the script value XRRaycastHit has this layout).
struct XRRaycastHit
{
    XRTrackableId trackableId;
    XRPose pose;
    float distance;
    int32_t hitType;
};
static_assert(offsetof(XRRaycastHit, pose) == 16 && offsetof(XRRaycastHit, distance) == 44 && sizeof(XRRaycastHit) == 56, "56-byte hit");

// Opaque to plug-ins: a list of hits, sized through the entries.
struct XRRaycastHitList;

// The query itself is the plug-in's; the engine keeps it.
typedef int32_t (*XRRaycastFunction)(XRSubsystemHandle handle, void* userData, const void* query, XRRaycastHitList* hits);
struct XRRaycastProvider
{
    void* userData;
    XRRaycastFunction raycast;
};

struct XRRaycastInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // 2 for a null handle or record; without raycast the default comes back and 2.
    int32_t (*RegisterRaycastProvider)(XRSubsystemHandle handle, const XRRaycastProvider* provider);
    // count records (those past the old size zeroed), the first returned; null for a null list
    // or a count past the limit.
    XRRaycastHit* (*SetRaycastHitCount)(XRRaycastHitList* hits, uint32_t count);
    // count more zeroed records, the first new one returned; null as above.
    XRRaycastHit* (*AppendRaycastHits)(XRRaycastHitList* hits, uint32_t count);
};
