#pragma once
// The engine side's tables of trackables by id: the hash of an id and a map under the VR label.

#include "Modules/XR/Subsystems/XRTrackables.h"
#include "Runtime/Allocator/STLAllocator.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

struct XRTrackableIdHash
{
    size_t operator()(const XRTrackableId& id) const { return size_t(id.subId1 * 0x9E3779B97F4A7C15ull ^ id.subId2); }
};

template<class Value>
using XRTrackableMap = std::unordered_map<XRTrackableId, Value, XRTrackableIdHash, std::equal_to<XRTrackableId>,
                                          stl_allocator<std::pair<const XRTrackableId, Value>, kMemVRId>>;
