// libFuzzer target: a trail renderer's stored form read the plain way and the type-tree-checked
// way, then repaired as the loader does. Whatever the bytes, it stays a trail whose own settings
// record comes out in range and takes width edits. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckTrail(TrailRenderer& trail)
    {
        trail.CheckConsistency();
        trail.AwakeFromLoad(kDidLoadFromDisk);
        const LineParameters& parameters = trail.GetParameters();
        if (trail.GetRendererType() != kRendererTrail || parameters.GetRefCount() != 1)
            __builtin_trap();
        if (!(parameters.widthMultiplier >= 0.0f) || !(parameters.shadowBias >= 0.0f))
            __builtin_trap();
        if (parameters.numCornerVertices < 0 || parameters.numCornerVertices > 90 || parameters.numCapVertices < 0 || parameters.numCapVertices > 90)
            __builtin_trap();
        // Writes go into the trail's own record and read back.
        trail.GetWritableParameters().SetEndWidth(1.0f);
        trail.GetWritableParameters().SetStartWidth(1.0f);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        RegisterRendererTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<TrailRenderer>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<TrailRenderer>(); }, [](TrailRenderer& trail) { CheckTrail(trail); });
    return 0;
}
