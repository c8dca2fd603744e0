// libFuzzer target: a LOD group's stored form read the plain way and the type-tree-checked way,
// then repaired and awoken as the loader does. Whatever the bytes, at most 8 LODs remain, every
// height and width is in range and the manager's record evaluates for any camera. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckGroup(LODGroup& group)
    {
        group.CheckConsistency();
        group.AwakeFromLoad(kDidLoadFromDisk);
        if (group.GetLODCount() > kMaximumLODLevels)
            __builtin_trap();
        for (const LOD& lod : group.GetLODs())
        {
            if (!(lod.screenRelativeHeight > 0.0f && lod.screenRelativeHeight <= 1.0f) || !(lod.fadeTransitionWidth >= 0.0f && lod.fadeTransitionWidth <= 1.0f))
                __builtin_trap();
        }
        if (group.GetFadeMode() < 0 || group.GetFadeMode() > 2 || !(group.GetSize() >= 0.0f))
            __builtin_trap();
        // Detached, the group holds no record; the record a scratch index would hold is
        // evaluated straight from the group.
        LODGroupManager& manager = GetLODGroupManager();
        const int32_t index = manager.AddLODGroup(group);
        manager.UpdateLODGroupParameters(index, group, group.GetLocalReferencePoint(), group.GetSize());
        LODCameraParameters camera;
        for (float z : { 0.0f, 1.0f, 1e6f })
        {
            camera.position = Vector3f(0.0f, 0.0f, z);
            uint8_t mask = 0;
            float fade = 0.0f;
            EvaluateLODGroup(manager.GetRecord(index), z, 0, 0.25f, mask, fade);
            if (ComputeRendererLODFade(0x1, mask, fade) > 1.0f)
                __builtin_trap();
        }
        manager.RemoveLODGroup(index);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        RegisterRendererTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<LODGroup>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<LODGroup>(); }, [](LODGroup& group) { CheckGroup(group); });
    return 0;
}
