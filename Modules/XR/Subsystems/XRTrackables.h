#pragma once
// The values the world-tracking kinds share with their plug-ins: a trackable's 16-byte id
// (compared as two halves) and a pose. Binary interface: layouts stay as they are.

#include "Modules/XR/XRPose.h"

#include <cstdint>

struct XRTrackableId
{
    uint64_t subId1;
    uint64_t subId2;

    bool operator==(const XRTrackableId& other) const { return subId1 == other.subId1 && subId2 == other.subId2; }
};
static_assert(sizeof(XRTrackableId) == 16, "16-byte trackable id");
