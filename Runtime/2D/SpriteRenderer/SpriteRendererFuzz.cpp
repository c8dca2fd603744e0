// libFuzzer target: a sprite renderer's stored form read the plain way and the type-tree-checked
// way, then repaired and awoken as the loader does. Whatever the bytes, it keeps one material
// slot, its box stays finite and it hands out no node without a sprite. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cmath>

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckRenderer(SpriteRenderer& renderer)
    {
        renderer.CheckConsistency();
        renderer.AwakeFromLoad(kDidLoadFromDisk);
        if (renderer.GetMaterialCount() != 1 || renderer.GetRendererType() != kRendererSprite)
            __builtin_trap();
        const AABB box = renderer.GetLocalAABBForDrawMode(renderer.GetDrawMode() != SpriteRenderer::kDrawSimple);
        if (box.GetExtent() != Vector3f::zero)
            __builtin_trap();
        SpriteRenderNodeData data;
        if (renderer.PrepareRenderNodeData(data))
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<SpriteRenderer>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<SpriteRenderer>(); }, [](SpriteRenderer& renderer) { CheckRenderer(renderer); });
    return 0;
}
