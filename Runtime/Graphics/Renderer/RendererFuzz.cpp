// libFuzzer target: a renderer's stored form read the plain way and the type-tree-checked way,
// then repaired and awoken as the loader does. Whatever the bytes, the flag word keeps its
// kind, each flag field stays inside its bits, and the static-batch range fits the slots.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Renderer/RendererTestTypes.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckRenderer(TestRenderer& renderer)
    {
        renderer.CheckConsistency();
        renderer.AwakeFromLoad(kDidLoadFromDisk);
        if (renderer.GetRendererType() != kRendererUnknown || renderer.GetShadowCastingMode() > 3 || renderer.GetLightProbeUsage() > 7)
            __builtin_trap();
        if (renderer.GetSubMeshCount() > renderer.GetMaterialCount())
            __builtin_trap();
        if (renderer.GetSortKey() != BaseRenderer::ComputeSortKey(renderer.GetSortingLayer(), renderer.GetSortingOrder()))
            __builtin_trap();
        // A detached renderer never joins the scene.
        if (renderer.IsInScene())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        RegisterRendererTypes();
        RegisterRendererTestTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<TestRenderer>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<TestRenderer>(); }, [](TestRenderer& renderer) { CheckRenderer(renderer); });
    return 0;
}
