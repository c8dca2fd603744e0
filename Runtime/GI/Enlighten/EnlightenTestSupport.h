#pragma once
// Hand-made GI data for the runtime tests: systems with a 2 × 1 output (the first point lights
// both texels) and a probe set of n probes that sees no points (the environment only).
// Kit memory; the registry that takes them destroys them.

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"

#include <memory>
#include <string>

class EnlightenRuntimeManager;
class LightmapSettings;

namespace EnlightenTest
{
    // The tests' keys: (v, v + 7); system r has radiosity hash Key(r) and kit GUID Key(r + 100).
    inline Hash128 Key(uint64_t v) { Hash128 h; h.first = v; h.second = v + 7; return h; }
    inline Hash128 Guid(uint64_t r) { return Key(r + 100); }

    // badCore: weights for fewer texels than the output has, so no solution space takes it.
    RadiosityData MakeOnePointSystem(const Hash128& radiosityHash, const Geo::GeoGuid& guid, bool badCore = false);
    // points points along +X facing up, seeing nothing; the same 2 × 1 output.
    RadiosityData MakeSystem(const Hash128& radiosityHash, const Geo::GeoGuid& guid, int32_t points, bool badCore = false);
    ProbeSetData MakeProbeSet(const Hash128& hash, const Geo::GeoGuid& guid, int32_t probeCount);

    // The file tests' two-point system (GIFilesTest::WriteSystemFiles; its GUID is its hash, its
    // material (1, 1)) in an 8 × 8 atlas, drawn by the renderer over the system's whole UV square:
    // the mapping of the settings gets them, the files are written to folder and loaded, and the
    // manager made over them (one processor) has the system in its kit. Null when that failed.
    std::unique_ptr<EnlightenRuntimeManager> MakeFileSystemManager(LightmapSettings& settings, const std::string& folder, const Hash128& system,
                                                                   int32_t rendererInstanceID);
}
