#pragma once
// The values the world-tracking kinds share with their plug-ins: a trackable's 16-byte id
// (compared as two halves), a pose, and the hash and memory-labelled map the kinds keep them in.
// Binary interface: layouts stay as they are.

#include "Modules/XR/XRPose.h"
#include "Runtime/Allocator/STLAllocator.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

struct XRTrackableId
{
    uint64_t subId1;
    uint64_t subId2;

    bool operator==(const XRTrackableId& other) const { return subId1 == other.subId1 && subId2 == other.subId2; }
};
static_assert(sizeof(XRTrackableId) == 16, "16-byte trackable id");

struct XRTrackableIdHash
{
    size_t operator()(const XRTrackableId& id) const { return size_t(id.subId1 * 0x9E3779B97F4A7C15ull ^ id.subId2); }
};

template<class Value>
using XRTrackableMap = std::unordered_map<XRTrackableId, Value, XRTrackableIdHash, std::equal_to<XRTrackableId>,
                                          stl_allocator<std::pair<const XRTrackableId, Value>, kMemVRId>>;
