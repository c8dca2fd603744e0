#pragma once
// What a VR device plug-in's two extension entries answer (IVRDevice slots 14 and 15); part of
// the plug-in records' binary layout.

#include <cstdint>

struct VRDevicePair
{
    uint64_t first;
    uint64_t second;
};
