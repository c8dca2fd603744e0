#pragma once
// Hand-made GI data for the runtime tests: a one-point system with a 2 × 1 output (the point
// lights both texels) and a probe set of n probes that sees no points (the environment only).
// Kit memory; the registry that takes them destroys them.

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"

namespace EnlightenTest
{
    // badCore: weights for fewer texels than the output has, so no solution space takes it.
    RadiosityData MakeOnePointSystem(const Hash128& radiosityHash, const Geo::GeoGuid& guid, bool badCore = false);
    ProbeSetData MakeProbeSet(const Hash128& hash, const Geo::GeoGuid& guid, int32_t probeCount);
}
