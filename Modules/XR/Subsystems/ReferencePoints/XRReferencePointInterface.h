#pragma once
// The reference-point kind's C records and interface as plug-ins see them. Binary interface:
// layouts and orders stay as they are.

#include "Modules/XR/Subsystems/XRTrackables.h"
#include "Modules/XR/XRLifecycle.h"

#include <cstddef>
#include <cstdint>

// One point as the plug-in reports it.
struct XRReferencePointRecord
{
    XRTrackableId id;
    XRPose pose;
    int32_t trackingState;
};
static_assert(offsetof(XRReferencePointRecord, pose) == 16 && offsetof(XRReferencePointRecord, trackingState) == 44, "record layout");
static_assert(sizeof(XRReferencePointRecord) == 48, "48-byte record");

// A point as the engine keeps it and passes it to scripts (the script value ReferencePoint has
// this layout: the tracking state before the pose, unlike the record).
struct XRReferencePoint
{
    XRTrackableId id;
    int32_t trackingState;
    XRPose pose;
};
static_assert(offsetof(XRReferencePoint, trackingState) == 16 && offsetof(XRReferencePoint, pose) == 20 && sizeof(XRReferencePoint) == 48, "48-byte point");

// Opaque to plug-ins: one frame's query, filled through entry 2.
struct XRReferencePointRequest;

// The two operations the engine keeps without calling them, and the frame's query.
typedef int32_t (*XRReferencePointOperation)(XRSubsystemHandle handle, void* userData, void* argument);
struct XRReferencePointProvider
{
    void* userData;
    XRReferencePointOperation opA;
    XRReferencePointOperation opB;
    // Runs on a background job; fills the request through entry 2.
    int32_t (*getAllReferencePoints)(XRSubsystemHandle handle, void* userData, XRReferencePointRequest* request);
};

struct XRReferencePointInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // 2 for a null handle or record; a record missing any operation brings the defaults back, 2.
    int32_t (*RegisterReferencePointProvider)(XRSubsystemHandle handle, const XRReferencePointProvider* provider);
    // count zeroed records, the first returned; null for a null request or a count past the limit.
    XRReferencePointRecord* (*AllocateReferencePoints)(XRReferencePointRequest* request, uint32_t count);
};
