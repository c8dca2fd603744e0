#pragma once
// The plane kind's C records and interface as plug-ins see them. Binary interface: layouts and
// orders stay as they are.

#include "Modules/XR/Subsystems/XRTrackables.h"
#include "Modules/XR/XRLifecycle.h"

#include <cstddef>
#include <cstdint>

// One plane as the plug-in reports it.
struct XRPlaneRecord
{
    XRTrackableId id;
    float center[3];
    XRPose pose;
    float size[2]; // width, height
    uint8_t updated;  // non-zero: changed since the last report
    uint8_t subsumed; // non-zero: subsumedBy is valid
    uint8_t padding[6];
    XRTrackableId subsumedBy;
};
static_assert(offsetof(XRPlaneRecord, center) == 16 && offsetof(XRPlaneRecord, pose) == 28 && offsetof(XRPlaneRecord, size) == 56, "plane record layout");
static_assert(offsetof(XRPlaneRecord, updated) == 64 && offsetof(XRPlaneRecord, subsumedBy) == 72 && sizeof(XRPlaneRecord) == 88, "88-byte plane record");

// Opaque to plug-ins: one frame's query, filled through the allocation entries.
struct XRPlaneRequest;

struct XRPlaneProvider
{
    void* userData;
    // Runs on a background job; fills the request through entries 2 and 3.
    int32_t (*getAllPlanes)(XRSubsystemHandle handle, void* userData, XRPlaneRequest* request);
};

struct XRPlaneInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // 2 for a null handle or record; without getAllPlanes the default comes back and 2.
    int32_t (*RegisterPlaneProvider)(XRSubsystemHandle handle, const XRPlaneProvider* provider);
    // count zeroed records, the first returned; null for a null request or a count past the limit.
    XRPlaneRecord* (*AllocatePlanes)(XRPlaneRequest* request, uint32_t count);
    // The plane's boundary as count zeroed points (three floats each); null for a null request
    // or id, or past the request's limit of points.
    float* (*AllocatePlaneBoundary)(XRPlaneRequest* request, const XRTrackableId* planeId, uint32_t count);
};
