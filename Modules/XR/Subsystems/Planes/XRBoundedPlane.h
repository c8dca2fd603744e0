#pragma once
// BoundedPlane, a plane as the engine keeps it and passes it to scripts (the script value type of
// the same name has this layout), and how one is filled from a plug-in's record.

#include "Modules/XR/Subsystems/Planes/XRPlaneInterface.h"

#include <cstddef>
#include <cstdint>

enum : int32_t
{
    kXRPlaneAlignmentHorizontal = 1,
    kXRPlaneAlignmentVertical = 2,
    kXRPlaneAlignmentNonAxis = 4,
};

struct XRBoundedPlane
{
    int32_t subsystemNumber; // of the plane subsystem that reported it
    uint32_t padding;
    XRTrackableId id;
    XRTrackableId subsumedBy; // zero unless the record's subsumed flag is set
    XRPose pose;
    float center[3];
    float size[2];
    int32_t alignment;
};
static_assert(offsetof(XRBoundedPlane, id) == 8 && offsetof(XRBoundedPlane, subsumedBy) == 24 && offsetof(XRBoundedPlane, pose) == 40, "plane layout");
static_assert(offsetof(XRBoundedPlane, center) == 68 && offsetof(XRBoundedPlane, size) == 80 && offsetof(XRBoundedPlane, alignment) == 88, "92 bytes of plane");

// 1 when the rotated up axis is within 0.001 of vertical, 2 when it is within 0.001 of
// horizontal, else 4.
int32_t XRPlaneAlignmentOf(const float (&rotation)[4]);
// The four corners of a plane's rectangle (three floats each), in order.
void XRPlaneCorners(const XRPlaneRecord& record, float (&corners)[12]);
