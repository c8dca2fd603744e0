#pragma once
// The visual-effects module's start-up data, all this build has of the module: its profiler
// markers (category 28, flags 8), registered once by static construction, and the interned names
// of the two events its systems send.

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstddef>

class ProfilerMarker;

constexpr size_t kVFXMarkerCount = 20;

// The module's markers, in their order.
const ProfilerMarker* const* GetVFXMarkers();
// "OnPlay" and "OnStop".
const FastPropertyName& GetVFXPlayEventName();
const FastPropertyName& GetVFXStopEventName();
