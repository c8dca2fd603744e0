/*
 * Builds the module's 20 profiler markers and two event names in static objects and hands them out
 * through plain getters. Static objects of other source files must not call the getters from their
 * constructors, because the order between files is not fixed.
 */
#include "Modules/VFX/VFXStartup.h"

#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
constexpr uint16_t kVFXProfilerCategory = 28;
constexpr uint16_t kVFXMarkerFlags = 8;

// The position here is the marker's index in GetVFXMarkers. With fewer names than kVFXMarkerCount
// the tail would be null pointers.
const char* const kMarkerNames[kVFXMarkerCount] = {
    "VFX.Update",
    "VFX.ProcessCamera",
    "VFX.FillIndirectRenderArgs",
    "VFX.CopyBuffer",
    "VFX.InitializeDeadListBuffer",
    "VFX.ZeroInitializeBuffer",
    "VFX.SortBuffer",
    "VFX.MeshSystem.Render",
    "VFX.ParticleSystem.Init",
    "VFX.ParticleSystem.Update",
    "VFX.ParticleSystem.RenderPoint",
    "VFX.ParticleSystem.RenderPointIndirect",
    "VFX.ParticleSystem.RenderLine",
    "VFX.ParticleSystem.RenderLineIndirect",
    "VFX.ParticleSystem.RenderQuad",
    "VFX.ParticleSystem.RenderQuadIndirect",
    "VFX.ParticleSystem.RenderHexahedron",
    "VFX.ParticleSystem.RenderHexahedronIndirect",
    "VFX.ParticleSystem.RenderMesh",
    "VFX.ParticleSystem.RenderMeshIndirect",
};

// Holds the markers together with an array of pointers to them. The pointers refer to this
// object's own storage, so a copy would still point into the original.
struct Markers
{
    ProfilerMarker markers[kVFXMarkerCount];
    const ProfilerMarker* pointers[kVFXMarkerCount];
    Markers()
    {
        for (size_t i = 0; i < kVFXMarkerCount; ++i)
        {
            ProfilerMarker::Initialize(&markers[i], kVFXProfilerCategory, kMarkerNames[i], kVFXMarkerFlags);
            pointers[i] = &markers[i];
        }
    }
};
const Markers s_Markers;

struct EventNames
{
    FastPropertyName play, stop;
    EventNames()
    {
        play.Init("OnPlay");
        stop.Init("OnStop");
    }
};
const EventNames s_EventNames;
} // namespace

const ProfilerMarker* const* GetVFXMarkers()
{
    return s_Markers.pointers;
}

const FastPropertyName& GetVFXPlayEventName()
{
    return s_EventNames.play;
}

const FastPropertyName& GetVFXStopEventName()
{
    return s_EventNames.stop;
}
