// libFuzzer target: sprites read from stored bytes, the plain way and the type-tree-checked way.
// Whatever the bytes, a sprite that loads has a mesh a draw may read (one submesh inside its
// 16-bit indices, indices below the vertex count) and a finite positive pixels per unit, and its
// bounds, physics shape from the mesh and device upload read only its own bytes. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cmath>
#include <cstring>

namespace
{
    TypeTree* s_Tree = nullptr;
    size_t s_InputSize = 0;
    RecordingGfxDevice* s_Device = nullptr;

    void CheckReadSprite(Sprite& sprite)
    {
        if (std::strlen(sprite.GetName()) > s_InputSize || sprite.GetAtlasTags().size() > s_InputSize || sprite.GetBones().size() > s_InputSize)
            __builtin_trap();
        if (!std::isfinite(sprite.GetPixelsToUnits()) || sprite.GetPixelsToUnits() <= 0.f || !sprite.GetRenderData().IsMeshSound())
            __builtin_trap();
        const SharedMeshData& shared = *sprite.GetRenderData().GetSharedData();
        const SubMesh& range = shared.subMeshes[0];
        for (uint32_t i = 0; i < range.indexCount; ++i)
            if (uint64_t(shared.GetIndex(range, i)) + range.baseVertex >= shared.GetVertexData().GetVertexCount())
                __builtin_trap();
        sprite.GetBounds(true, true, true);
        Sprite::Outlines outlines(kMemTempAlloc);
        if (sprite.IsPolygon())
            sprite.GeneratePhysicsShape(0, true, outlines, -1, 0.f);
        sprite.GetRenderData().UploadBuffers();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
    });
    s_Device = new RecordingGfxDevice;
    SetGfxDevice(s_Device);
    s_Tree = BuildRunningTypeTreeOf(NewResetObjectOf<Sprite>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    s_InputSize = size;
    ReadByBothReaders(bytes, *s_Tree, NewResetObjectOf<Sprite>, CheckReadSprite);
    return 0;
}
